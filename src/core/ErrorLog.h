#pragma once

#include <QString>

inline constexpr const char* kErrorLogFile = "ERROR.LOG";

// What went wrong: a number, its description and the part of the program (or
// the library) that raised it. A failure with number 0 is no failure.
struct Failure {
    int number = 0;
    QString description{};
    QString source{};
    explicit operator bool() const { return number != 0; }
};

// Appends one line for the failure to ERROR.LOG in the working folder
// (created by the first line), for failures no one is there to see:
// "DATE=MM/DD/YYYY, TIME=hh:mm AM, number, description, tag, source, program".
// False when the line could not be written; nobody is told.
bool LogError(const QString& tag, const Failure& failure);
