#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

// A document file written whole or not at all. The bytes go to a temporary
// file beside the target; only when every write, the flush to the disk and the
// close have succeeded is it renamed over the target. A full disk therefore
// leaves no partial file, and an earlier file of that name stays as it was.
class DocumentFile : public QIODevice {
public:
    explicit DocumentFile(const QString& target);
    // Removes the temporary file unless it was committed.
    ~DocumentFile() override;
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    // Creates the temporary file and opens the device for writing; false with
    // the reason.
    bool start(QString* reason);
    // Flushes the file to the disk, closes it and renames it over the target;
    // false with the reason, the temporary file then gone.
    bool commit(QString* reason);
    // Gives up: the temporary file goes, the target stays as it was.
    void discard();

    QString target() const { return m_target; }
    qint64 size() const override { return m_end; }

    // The steps a disk can fail at. Tests make one fail as a full disk would:
    // the function gets the step and, for a write, the bytes already written,
    // and returns the error number to fail with (0: the step goes ahead).
    enum class Step { Create, Write, Sync, Close, Rename };
    using Fault = std::function<int(Step step, qint64 written)>;
    static void setFault(Fault fault); // empty: no fault

    // The reason an error number stands for, as the user reads it.
    static QString reasonFor(int error);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int error, QString* reason);
    void closeHandle();

    QString m_target;
    QString m_temporary;
    int m_handle = -1;
    qint64 m_end = 0;
    // The first failure of a write; every later write fails at once.
    int m_writeError = 0;
};
