/*
 * Turns the argument list into one Options value in a single pass. Each recognised argument sets
 * either the task or the output, and each of these only once. The first argument that is unknown,
 * repeated or in conflict returns an Options whose refused text names it, with every other field
 * at its default. The only second task allowed is --requeue together with --dry-run, which becomes
 * the preview. After the pass, output options are refused unless the task is a send run or a
 * requeue.
 */
#include "options.h"

namespace sendwerk::senden {

// The exit statuses are grouped by meaning rather than listed by number; the numbers are those of
// exit_status.h.
const char* const kUsage =
    "Aufruf: sendwerk-senden [--panes | -q]\n"
    "        sendwerk-senden -l | -n | --reports | --requeue failure|quarantine [-n]\n"
    "        sendwerk-senden -h | -V\n"
    "Eine Sende-Runde über den Mail-Ausgang des Büros, ohne Fenster (siehe sendwerk-senden(1)).\n"
    "  -l, --list          Ausgang, Failure- und Quarantine-Ordner: Name, Alter, Größe, Empfänger\n"
    "  -n, --dry-run       zeigt für jeden Auftrag die Empfängerprüfung und den Aufruf des\n"
    "                      Mail-Programms; sendet, verschiebt und schreibt nichts\n"
    "  --requeue ORDNER    holt die Aufträge des Failure- oder Quarantine-Ordners (failure,\n"
    "                      quarantine) zurück in den Ausgang; mit -n zeigt es nur, welche\n"
    "  --reports           liest die Zustell- und Leseberichte aus dem Postfach ([reports] imap),\n"
    "                      eine Zeile je Bericht, und trägt sie in CMail\\ZUSTELLUNG.DBF ein\n"
    "  --panes             gibt jede Änderung der Anzeigefelder des Fensters aus\n"
    "  -q, --quiet         nur die Zusammenfassung und Fehler; nichts, wenn nichts geschah\n"
    "  -h, --help          diese Hilfe\n"
    "  -V, --version       die Version\n"
    "Rückgabewert:\n"
    "   0  alles gesendet, oder der Ausgang war leer\n"
    "   4  Sende-Runde beendet, mit Aufträgen in Fehler, Quarantäne oder ohne Adresse\n"
    "   5  nichts gesendet: die Verbindungsdaten sind unvollständig\n"
    "   3  das Mail-Programm antwortete nicht oder fehlt: Sende-Runde abgebrochen\n"
    "   6  das Mail-Konto ist nicht nutzbar (Verbindung, TLS, Anmeldung): Sende-Runde abgebrochen\n"
    "   7  --reports: kein Postfach eingestellt, nicht erreichbar oder Zustelltabelle gesperrt\n"
    "  75  eine andere Sende-Runde oder das Fenster läuft: nichts getan\n"
    "   1  Start abgelehnt (kein Zentral-Server, keine Einstellungstabelle, kein Ausgang)\n"
    "   2  falscher Aufruf oder Laufzeitfehler\n";

namespace {

// Every field except refused keeps its default, so a caller must test refused before using task.
Options refuse(const QString& why) {
    Options refused;
    refused.refused = why;
    return refused;
}

bool is(const QString& argument, const char16_t* shortForm, const char16_t* longForm) {
    return argument == shortForm || argument == longForm;
}

}  // namespace

Options parseOptions(const QStringList& arguments) {
    Options options;
    bool taskGiven = false;
    bool outputGiven = false;
    const auto setTask = [&](Task task) {
        // --requeue and --dry-run together are the requeue's preview, in either order.
        const bool requeueAndDryRun = (options.task == Task::Requeue && task == Task::DryRun) ||
                                      (options.task == Task::DryRun && task == Task::Requeue);
        // The pair is accepted once. "-n --requeue failure" and "--requeue failure -n" both give
        // Requeue with preview. A further -n finds preview already set and is refused below.
        if (taskGiven && requeueAndDryRun && !options.preview) {
            options.task = Task::Requeue;
            options.preview = true;
            return true;
        }
        // Any other second task, or a task repeated (for example "-l -l"), is refused.
        if (taskGiven) return false;
        options.task = task;
        taskGiven = true;
        return true;
    };
    const auto setOutput = [&](Output output) {
        if (outputGiven) return false;
        options.output = output;
        outputGiven = true;
        return true;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        bool fits = true;
        if (is(a, u"-h", u"--help"))
            fits = setTask(Task::Help);
        else if (is(a, u"-V", u"--version"))
            fits = setTask(Task::Version);
        else if (is(a, u"-l", u"--list"))
            fits = setTask(Task::List);
        else if (is(a, u"-n", u"--dry-run"))
            fits = setTask(Task::DryRun);
        else if (a == u"--reports")
            fits = setTask(Task::Reports);
        else if (a == u"--panes")
            fits = setOutput(Output::Panes);
        else if (is(a, u"-q", u"--quiet"))
            fits = setOutput(Output::Quiet);
        else if (a == u"--requeue" || a.startsWith(u"--requeue=")) {
            // The folder comes from "--requeue=failure" or else from the next argument, and i
            // moves past that argument. At the end of the list value() gives an empty string,
            // which is refused as neither folder.
            const QString folder = a.contains(u'=') ? a.section(u'=', 1) : arguments.value(++i);
            if (folder == u"failure")
                options.requeueFrom = Folder::Failure;
            else if (folder == u"quarantine")
                options.requeueFrom = Folder::Quarantine;
            else
                return refuse(QStringLiteral("--requeue braucht failure oder quarantine, nicht \"%1\"").arg(folder));
            // A second --requeue reaches setTask with taskGiven set and no dry run involved, so it
            // is refused.
            fits = setTask(Task::Requeue);
        } else {
            return refuse(QStringLiteral("unbekanntes Argument \"%1\"").arg(a));
        }
        if (!fits) return refuse(QStringLiteral("\"%1\" passt nicht zu den anderen Argumenten").arg(a));
    }
    // The output options shape a send run's report; elsewhere they would be ignored silently.
    if (outputGiven && options.task != Task::Send && options.task != Task::Requeue)
        return refuse(QStringLiteral("--panes und --quiet gelten nur für eine Sende-Runde oder --requeue"));
    return options;
}

}  // namespace sendwerk::senden
