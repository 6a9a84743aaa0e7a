/*
 * Turns the program's arguments into a CommandLine and answers the actions that need no window.
 * The single table kOptions, with kShortNames for one-letter spellings, feeds three places: the
 * QCommandLineParser in parseCommandLine, the usage text and the man page's OPTIONS section. That
 * is why adding a row is enough to add an option everywhere. parseCommandLine checks the options
 * in a fixed order: --copy-data, then --replace, then stray arguments, then --help and --version,
 * then --shop, then the four CSV actions. answerCommandLine prints the version, help or error, or
 * runs the copy, and returns 0 for the actions it leaves to others.
 */
#include "app/CommandLine.h"

#include "data/ShopCopy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <string_view>
#include <utility>

namespace {
// valueName may hold several space-separated names, as "FROM TO" does; an empty string marks a
// switch that takes no value.
struct OptionRow {
    const char* name;
    const char* valueName; // empty: a switch
    const char* description;
};

// The one list of the options: the usage text and the man page's OPTIONS are
// both made from it. Listed in this order.
constexpr OptionRow kOptions[] = {
    {"shop", "DIR", "Work in the shop folder DIR (it must exist)."},
    {"export-csv", "DIR", "Write bowlers.csv, cards.csv and balls.csv into DIR and exit."},
    {"import-bowlers", "FILE", "Add the bowlers of the CSV file FILE and exit."},
    {"import-csv", "DIR", "Restore the CSV files in DIR into an empty shop and exit."},
    {"import-old", "DB",
     "Convert the older-format database DB (bowlers, cards, balls, shop information) "
     "into an empty shop and exit."},
    {"copy-data", "FROM TO",
     "Copy the shop's data from FROM to TO (each a folder or server:<connection "
     "string>), then exit."},
    {"replace", "",
     "With --copy-data: replace the bowlers a target already holds; with --export-csv: "
     "replace the CSV files already in DIR."},
    {"version", "", "Print the version and exit."},
    {"help", "", "Print this text and exit."},
};

// One-letter spellings of options.
constexpr std::pair<const char*, const char*> kShortNames[] = {{"help", "h"}};

// Looks the option up in kShortNames; returns "" when it has no letter, which callers test through
// its first character.
const char* shortNameOf(const OptionRow& row) {
    for (const auto& [name, letter] : kShortNames)
        if (std::string_view(name) == row.name)
            return letter;
    return "";
}

// Gives "-h, --help" for help and "--copy-data FROM TO" for copy-data.
QString optionLabel(const OptionRow& row) {
    QString label = QStringLiteral("--") + QLatin1String(row.name);
    if (*shortNameOf(row))
        label =
            QStringLiteral("-") + QLatin1String(shortNameOf(row)) + QStringLiteral(", ") + label;
    if (*row.valueName)
        label += QLatin1Char(' ') + QLatin1String(row.valueName);
    return label;
}

// Text for a man page: backslashes and hyphens of options escaped.
QString roff(const QString& text) {
    QString out = text;
    // Backslashes are escaped before hyphens, or the backslashes added for hyphens would
    // themselves be doubled.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    out.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    return out;
}

// Writes in the local 8-bit encoding and adds no newline; every text passed here ends with its
// own.
void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}
} // namespace

// Keeps argv[0] as the first entry, because QCommandLineParser::parse skips the first argument as
// the program name.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    for (const OptionRow& row : kOptions) {
        // The one-letter name, when there is one, goes first, so "-h" and "--help" set the same
        // option.
        QStringList names{QLatin1String(row.name)};
        if (*shortNameOf(row))
            names.prepend(QLatin1String(shortNameOf(row)));
        QCommandLineOption option(names, QLatin1String(row.description));
        // A value name makes the parser require a value. For copy-data that value is only FROM; TO
        // arrives as a positional argument.
        if (*row.valueName)
            option.setValueName(QLatin1String(row.valueName));
        parser.addOption(option);
    }
    CommandLine command;
    // Marks the command as misused, keeps the message and returns a copy, so any check can end
    // parsing in one statement.
    auto misused = [&command](const QString& error) {
        command.action = CommandLine::Action::Misused;
        command.error = error;
        return command;
    };
    if (!parser.parse(arguments))
        return misused(parser.errorText());
    // --copy-data is decided before everything else, and other options given with it go unchecked.
    // For "orbpro --copy-data a b", copyFrom is "a" and the single positional argument "b" becomes
    // copyTo.
    if (parser.isSet(QStringLiteral("copy-data"))) {
        command.copyFrom = parser.value(QStringLiteral("copy-data"));
        if (parser.positionalArguments().size() != 1 || command.copyFrom.isEmpty())
            return misused(QStringLiteral("The option --copy-data needs a source and a target."));
        command.copyTo = parser.positionalArguments().constFirst();
        command.replace = parser.isSet(QStringLiteral("replace"));
        command.action = CommandLine::Action::CopyData;
        return command;
    }
    command.replace = parser.isSet(QStringLiteral("replace"));
    // --copy-data has already returned above, so here --replace is valid only together with
    // --export-csv.
    if (command.replace && !parser.isSet(QStringLiteral("export-csv")))
        return misused(
            QStringLiteral("The option --replace goes with --copy-data or --export-csv."));
    // The first leftover argument is named in the message.
    if (!parser.positionalArguments().isEmpty())
        return misused(QStringLiteral("Unexpected argument '%1'.")
                           .arg(parser.positionalArguments().constFirst()));
    // --help wins over --version, and either one returns before --shop and the CSV options are
    // checked.
    if (parser.isSet(QStringLiteral("help")))
        command.action = CommandLine::Action::ShowHelp;
    else if (parser.isSet(QStringLiteral("version")))
        command.action = CommandLine::Action::ShowVersion;
    if (command.action != CommandLine::Action::Run)
        return command;
    if (parser.isSet(QStringLiteral("shop"))) {
        command.shopFolder = parser.value(QStringLiteral("shop"));
        // Catches an explicitly empty value such as "--shop=".
        if (command.shopFolder.isEmpty())
            return misused(QStringLiteral("The option --shop needs a folder."));
    }
    // With two CSV options the loop stops at the second one it finds, and that message names all
    // four.
    constexpr std::pair<const char*, CommandLine::Action> csvOptions[] = {
        {"export-csv", CommandLine::Action::ExportCsv},
        {"import-bowlers", CommandLine::Action::ImportBowlers},
        {"import-csv", CommandLine::Action::RestoreCsv},
        {"import-old", CommandLine::Action::ImportOld}};
    for (const auto& [name, action] : csvOptions) {
        if (!parser.isSet(QLatin1String(name)))
            continue;
        if (command.action != CommandLine::Action::Run)
            return misused(
                QStringLiteral("Use only one of --export-csv, --import-bowlers, --import-csv and "
                               "--import-old."));
        command.action = action;
        command.csvPath = parser.value(QLatin1String(name));
        // The message asks for a file for --import-bowlers and --import-old, and for a folder for
        // the other two.
        if (command.csvPath.isEmpty())
            return misused(
                QStringLiteral("The option --%1 needs a %2.")
                    .arg(QLatin1String(name), action == CommandLine::Action::ImportBowlers ||
                                                      action == CommandLine::Action::ImportOld
                                                  ? QStringLiteral("file")
                                                  : QStringLiteral("folder")));
    }
    return command;
}

QString versionText() {
    // ORBPRO_VERSION must be a string literal at build time, because it is joined to the
    // surrounding literals.
    return QStringLiteral("orbpro " ORBPRO_VERSION "\n");
}

QString usageText() {
    QString text = QStringLiteral("Usage: orbpro [options]\n"
                                  "ORB Pro Shop, the database of a bowling-ball pro shop.\n"
                                  "\n"
                                  "Options:\n");
    // The width of the longest label, so all descriptions start in the same column.
    qsizetype width = 0;
    for (const OptionRow& row : kOptions)
        width = std::max(width, optionLabel(row).size());
    for (const OptionRow& row : kOptions)
        text += QStringLiteral("  %1  %2\n")
                    .arg(optionLabel(row).leftJustified(width), QLatin1String(row.description));
    text += QStringLiteral(
        "\n"
        "Without --shop the program works in the folder it is started in when that\n"
        "holds ORBPRO.INI or BPDATA.MDB, otherwise in $ORBPRO_HOME, else in ~/ORBPro\n"
        "(made on the first start).\n"
        "\n"
        "orbpro --copy-data FROM TO [--replace] copies every row of a shop, checked\n"
        "column by column, in one transaction on TO; FROM is only read.\n"
        "\n"
        "orbpro --export-csv DIR [--replace] leaves files already in DIR as they are\n"
        "unless --replace is given.\n"
        "\n"
        "orbpro --import-old DB converts a BPDATA.MDB of the older (Jet) format, all or\n"
        "nothing, and prints how many bowlers, cards and balls it brought over.\n");
    return text;
}

QString manPageOptions() {
    QString text;
    for (const OptionRow& row : kOptions) {
        // .TP opens a tagged paragraph; the next line is the tag and the line after it is the
        // indented description.
        text += QStringLiteral(".TP\n");
        if (*shortNameOf(row))
            text += QStringLiteral("\\fB\\-%1\\fR, ").arg(QLatin1String(shortNameOf(row)));
        text += QStringLiteral("\\fB\\-\\-%1\\fR").arg(roff(QLatin1String(row.name)));
        const QStringList values =
            QString::fromLatin1(row.valueName).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Each value name is set in italics on its own, so "FROM TO" becomes \fIFROM\fR \fITO\fR.
        for (const QString& value : values)
            text += QStringLiteral(" \\fI%1\\fR").arg(value);
        text += QLatin1Char('\n') + roff(QLatin1String(row.description)) + QLatin1Char('\n');
    }
    return text;
}

// The same four actions that runCsvCommand dispatches on.
bool isCsvAction(CommandLine::Action action) {
    return action == CommandLine::Action::ExportCsv ||
           action == CommandLine::Action::ImportBowlers ||
           action == CommandLine::Action::RestoreCsv || action == CommandLine::Action::ImportOld;
}

int answerCommandLine(const CommandLine& command) {
    switch (command.action) {
    case CommandLine::Action::ShowVersion:
        print(stdout, versionText());
        return 0;
    case CommandLine::Action::ShowHelp:
        print(stdout, usageText());
        return 0;
    case CommandLine::Action::Misused:
        print(stderr, QStringLiteral("orbpro: %1\n\n").arg(command.error) + usageText());
        return 2;
    case CommandLine::Action::CopyData: {
        // The database drivers need an application object; no window is made.
        int argc = 1;
        // argc and argv must stay alive as long as app, so they are locals in this block rather
        // than temporaries.
        char name[] = "orbpro";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        const ShopCopyResult copied =
            CopyShopData(command.copyFrom, command.copyTo, command.replace);
        // Success goes to standard output without a prefix; failure goes to standard error with
        // "orbpro: ".
        print(copied.ok ? stdout : stderr, (copied.ok ? QString() : QStringLiteral("orbpro: ")) +
                                               copied.message + QLatin1Char('\n'));
        return copied.ok ? 0 : 1;
    }
    // Prints nothing and returns 0; opening windows or running a CSV action is left to other code.
    case CommandLine::Action::Run:
    case CommandLine::Action::ExportCsv:
    case CommandLine::Action::ImportBowlers:
    case CommandLine::Action::RestoreCsv:
    case CommandLine::Action::ImportOld:
        break;
    }
    return 0;
}
