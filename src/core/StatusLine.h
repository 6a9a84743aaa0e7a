#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

// Where the program's status texts go ("Open Database.... ", prompts of the
// dialogs that write into the main window's status line). The main window
// installs itself; without it the text is only kept, so layers below the
// windows and their tests never need a window.
class StatusLine {
public:
    virtual ~StatusLine() = default;
    virtual void setStatus(const QString& text) = 0;
    virtual QString status() const = 0;

    static StatusLine& current();
    // Installs a status line (not owned); nullptr goes back to the keeping one.
    static void install(StatusLine* line);
};

// Shorthands for StatusLine::current().
void setStatusText(const QString& text);
QString statusText();

// A text the main window's status line shows in place of its idle text the
// next time that window is activated (after a dialog that closes itself has
// finished, for example); taking it clears it.
void leaveStatusNotice(const QString& text);
QString takeStatusNotice();

// A status or prompt line that keeps a long text readable: one row when it
// fits, wrapped at spaces onto the rows the line shows, otherwise elided in
// the middle so that both ends (the start of a message and the file a path
// ends in) stay. text() is always the whole text.
class StatusLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The rows as drawn now.
    QStringList shownRows() const;
    // The part of the line inside its window (the rest is cut off there).
    QRect visibleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
