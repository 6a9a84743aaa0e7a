#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line. The options live in
// one table in CommandLine.cpp; a new option is a row there and a field here.
struct CommandLine {
    enum class Action {
        Run,           // open the program's windows
        ShowVersion,   // print the version, exit 0
        ShowHelp,      // print the usage text, exit 0
        Misused,       // print `error` and the usage text, exit 2
        ExportCsv,     // write the shop's CSV files into csvPath, no window
        ImportBowlers, // add the bowlers of the CSV file csvPath, no window
        RestoreCsv,    // restore the export in csvPath into an empty shop, no window
        ImportOld,     // convert the older-format database csvPath into an empty shop, no window
        CopyData,      // copy a shop's rows from copyFrom to copyTo, exit 0 when done
    };
    Action action = Action::Run;
    QString shopFolder{}; // --shop DIR; empty: chosen at start (see ShopFolder.h)
    QString csvPath{};    // the folder or file of a CSV action, or the old database
    QString error{};
    QString copyFrom{}; // --copy-data FROM TO: a folder, a file or server:<connection>
    QString copyTo{};
    bool replace = false; // --replace: the target's bowlers or the CSV files may give way
};

// `arguments` as main() got them, the program's name first.
CommandLine parseCommandLine(const QStringList& arguments);
QStringList argumentsOf(int argc, char** argv);
QString usageText();
QString versionText();
// The OPTIONS section of the man page (roff), made from the same list as the
// usage text.
QString manPageOptions();
// The actions that work on the shop's data without a window.
bool isCsvAction(CommandLine::Action action);
// Prints what a non-Run command line asks for and returns the exit code;
// no window and no display are needed for it.
int answerCommandLine(const CommandLine& command);
