#pragma once

#include "print/PrintEngine.h"
#include "print/PrintSurface.h"

#include <QList>
#include <QStringList>
#include <memory>

// The heading modes as the tables of cases name them: "N", "Y", anything
// else without the name.
inline HeadingMode headingMode(const QString& mode) {
    if (mode == QLatin1String("N"))
        return HeadingMode::Names;
    return mode == QLatin1String("Y") ? HeadingMode::LastNameFirst : HeadingMode::WithoutName;
}

// The units as the tables of cases name them: "D" thousandths, else fractions.
inline PrintUnits printUnits(const QString& units) {
    return units == QLatin1String("D") ? PrintUnits::Thousandths : PrintUnits::Fractions;
}

// Starts a job as a report does; `blank` for blank forms. Null when refused.
inline PrintJob* startJob(const QString& title = QString(), bool blank = false) {
    PrintJob* job = StartReport(title);
    if (job)
        job->blankForm = blank;
    return job;
}

// Installs recording surfaces for every job until destroyed; `log` is the
// last job's record.
class RecordingJobs {
public:
    explicit RecordingJobs(QSizeF drawable = {11520, 15120}, double pageHeight = 15840) {
        InstallSurfaceFactory([this, drawable, pageHeight](bool preview) {
            auto surface = std::make_unique<RecordingSurface>(drawable, pageHeight, preview);
            log = surface->log();
            log->failDrawing = failDrawing;
            ++jobs;
            return surface;
        });
    }
    ~RecordingJobs() { InstallSurfaceFactory({}); }

    std::shared_ptr<RecordingSurface::Log> log;
    int jobs = 0;
    // Every job's printer is off line.
    bool failDrawing = false;

    QList<PrintItem> texts() const { return of(PrintItem::Kind::Text); }
    QList<PrintItem> pictures() const { return of(PrintItem::Kind::Picture); }
    QList<PrintItem> of(PrintItem::Kind kind) const {
        QList<PrintItem> out;
        if (log)
            for (const PrintItem& i : log->items)
                if (i.kind == kind)
                    out << i;
        return out;
    }
    QStringList textList() const {
        QStringList out;
        for (const PrintItem& i : texts())
            out << i.text;
        return out;
    }
    // The first text item with that text; kind NewPage (never a text) when none.
    PrintItem text(const QString& t) const {
        for (const PrintItem& i : texts())
            if (i.text == t)
                return i;
        return PrintItem::marker(PrintItem::Kind::NewPage);
    }
    bool hasText(const QString& t) const { return textList().contains(t); }
    int count(PrintItem::Kind kind) const { return int(of(kind).size()); }
};
