// The command line end to end: the real `zelvant` binary on copies of the bundled example and
// the samples, with another program (Debian's python3-icalendar) editing the calendar between
// runs, the way a user's calendar client would.

#include "app/cli/Commands.h"
#include "engine/LinkModel.h"
#include "hosts/common/FileStore.h"
#include "hosts/projectfile/ProjectFile.h"
#include "hosts/registry/FileRegistry.h"
#include "tests/support/Spawn.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zelvant {
namespace {

namespace fs = std::filesystem;

using testing::Result;

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(fs::path(ZELVANT_EXAMPLES) / "Umzug.xml", plan());
        fs::copy_file(fs::path(ZELVANT_EXAMPLES) / "Kalender.ics", calendar());
        ::setenv("TZ", "Europe/Berlin", 1);
        ::setenv("ZELVANT_REGISTRY_FILE", (dir / "registry.txt").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    fs::path plan() const { return dir / "Umzug.xml"; }
    fs::path calendar() const { return dir / "Kalender.ics"; }
    static std::string read(const fs::path& path) { return readWholeFile(path); }

    Result spawn(const std::vector<std::string>& args) { return testing::spawn(dir, args); }
    Result zelvant(std::vector<std::string> args)
    {
        args.insert(args.begin(), ZELVANT_BINARY);
        return spawn(args);
    }
    Result onFiles(const std::string& command, std::vector<std::string> more = {})
    {
        std::vector<std::string> args{command,      "--project",         plan().string(),
                                      "--calendar", calendar().string(), "--quiet"};
        args.insert(args.end(), more.begin(), more.end());
        return zelvant(args);
    }

    // Edits the calendar with python3-icalendar; `body` sees the calendar as `cal`.
    void editCalendar(const std::string& body)
    {
        if (::access("/usr/bin/python3", X_OK) != 0 ||
            std::system("/usr/bin/python3 -c 'import icalendar' 2>/dev/null") != 0)
            GTEST_SKIP() << "python3-icalendar is not installed";
        const std::string script =
            "import icalendar, datetime\n"
            "cal = icalendar.Calendar.from_ical(open(r'" +
            calendar().string() +
            "','rb').read())\n"
            "def event(summary):\n"
            "    return next(e for e in cal.walk('VEVENT') if str(e['SUMMARY']) == summary)\n"
            "from zoneinfo import ZoneInfo\n"
            "def move(e, start, end):\n"
            "    berlin = ZoneInfo('Europe/Berlin')\n"
            "    del e['DTSTART']; del e['DTEND']\n"
            "    e.add('DTSTART', start.replace(tzinfo=berlin))\n"
            "    e.add('DTEND', end.replace(tzinfo=berlin))\n"
            "D = datetime.datetime\n" +
            body + "\nopen(r'" + calendar().string() + "','wb').write(cal.to_ical())\n";
        std::ofstream(dir / "edit.py") << script;
        const Result edited = spawn({"/usr/bin/python3", (dir / "edit.py").string()});
        ASSERT_EQ(edited.status, 0) << edited.err;
    }

    std::unique_ptr<ProjectFile> loadPlan() { return ProjectFile::load(plan()); }

    testing::TempDir scratch;
    const fs::path dir = scratch.path();
};

TEST_F(CliTest, LinkEditTheCalendarElsewhereAndSynchronise)
{
    ASSERT_EQ(onFiles("link-tasks").status, 0);
    editCalendar("e = event('Umzugstag')\n"
                 "move(e, D(2027,2,3,8,0), D(2027,2,3,12,0))\n"              // moved: the task follows
                 "event('Bedarf erheben')['SUMMARY'] = 'Bedarf ermitteln'\n" // renamed: so is the task
                 "cal.subcomponents.remove(event('Kisten packen (3)'))\n" // one part of the split task gone
                 "import copy; c = copy.deepcopy(event('IT abbauen'))\n"  // copied: a second part
                 "c['UID'] = 'kopie-1'\n"
                 "move(c, D(2027,2,1,13,0), D(2027,2,1,17,0))\n"
                 "cal.add_component(c)\n");

    const Result sync = onFiles("sync");
    ASSERT_EQ(sync.status, 0) << sync.err;

    auto file = loadPlan();
    MemoryProject& project = file->project();
    Task& moved = project.taskById(10);
    EXPECT_EQ(moved.start(), makeDateTime(2027, 2, 3, 8, 0));
    EXPECT_EQ(moved.finish(), makeDateTime(2027, 2, 3, 12, 0));
    EXPECT_EQ(moved.constraintType(), ConstraintType::MustStartOn);
    EXPECT_EQ(project.taskById(3).name(), "Bedarf ermitteln");
    EXPECT_EQ(project.taskById(7).splitPartCount(), 2);
    EXPECT_EQ(project.taskById(7).getField(kText29).substr(0, 3), "001");
    EXPECT_EQ(project.taskById(8).splitPartCount(), 2);
    EXPECT_EQ(project.taskById(8).splitPart(2),
              (SplitPart{makeDateTime(2027, 2, 1, 13), makeDateTime(2027, 2, 1, 17)}));
    EXPECT_NE(sync.out.find("Vorg\u00E4nge ge\u00E4ndert: 4"), std::string::npos) << sync.out;
}

// What the user's files look like on disk, backups included: bytes and time stamps.
std::vector<std::pair<std::string, fs::file_time_type>> onDisk(const std::vector<fs::path>& files)
{
    std::vector<std::pair<std::string, fs::file_time_type>> state;
    for (const fs::path& file : files)
        state.emplace_back(fs::exists(file) ? readWholeFile(file) : "(fehlt)",
                           fs::exists(file) ? fs::last_write_time(file) : fs::file_time_type{});
    return state;
}

// Whatever a run did, a sync right after it changes nothing: no byte, no time stamp, no backup.
TEST_F(CliTest, ASyncRightAfterAnyRunWritesNothing)
{
    const std::vector<fs::path> files{plan(), calendar(), dir / "Umzug.xml.bak", dir / "Kalender.ics.bak"};
    const std::vector<std::vector<std::string>> runs{
        {"sync"}, {"link-tasks"}, {"sync"}, {"link-appointments"}, {"unlink", "--tasks", "7"}};
    for (const auto& run : runs) {
        const Result first = onFiles(run[0], {run.begin() + 1, run.end()});
        ASSERT_EQ(first.status, 0) << run[0] << ": " << first.err;
        const auto before = onDisk(files);
        const Result sync = onFiles("sync");
        EXPECT_EQ(sync.status, 0) << sync.err;
        EXPECT_TRUE(onDisk(files) == before) << "after " << run[0];
        EXPECT_NE(
            sync.out.find("Termine angelegt: 0, Termine verschoben: 0, Termine umbenannt: 0, Termine "
                          "gel\u00F6scht: 0, Vorg\u00E4nge angelegt: 0, Vorg\u00E4nge ge\u00E4ndert: 0"),
            std::string::npos)
            << sync.out;
    }
}

// Real calendars, each made into tasks and then synchronised: the sync changes neither file.
TEST_F(CliTest, AppointmentsOfRealCalendarsStayAsTheyWereAfterLinking)
{
    for (const char* sample : {"ical4j__EstoniaHolidays.ics", "node-ical__ms_timezones.ics",
                               "node-ical__event-with-category.ics", "ical4j__Session6.ics"}) {
        fs::copy_file(fs::path(ZELVANT_TEST_DATA) / "ics" / sample, calendar(),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(ZELVANT_EXAMPLES) / "Umzug.xml", plan(), fs::copy_options::overwrite_existing);
        const Result link = onFiles("link-appointments");
        ASSERT_EQ(link.status, 0) << sample << ": " << link.err;
        const auto linked = onDisk({plan(), calendar()});
        const Result sync = onFiles("sync");
        EXPECT_EQ(sync.status, 0) << sample << ": " << sync.err;
        EXPECT_TRUE(onDisk({plan(), calendar()}) == linked) << sample << "\n" << sync.out;
    }
}

// The plan's times are wall-clock times in the remembered zone, whatever zone the machine is in.
TEST_F(CliTest, TheMachinesZoneMovesNothing)
{
    ::setenv("TZ", "UTC", 1);
    ASSERT_EQ(zelvant({"config", "timezone", "Europe/Berlin"}).status, 0);
    ASSERT_EQ(onFiles("link-tasks", {"--tasks", "7"}).status, 0);
    // Kisten packen, part 1: 18.01.2027 08:00 as the plan has it, in the plan's zone.
    EXPECT_NE(read(calendar()).find("DTSTART;TZID=Europe/Berlin:20270118T080000"), std::string::npos);
    const auto linked = onDisk({plan(), calendar()});
    for (const char* zone : {"Australia/Melbourne", "America/New_York"}) {
        ::setenv("TZ", zone, 1);
        const Result sync = onFiles("sync");
        EXPECT_EQ(sync.status, 0) << zone << ": " << sync.err;
        EXPECT_TRUE(onDisk({plan(), calendar()}) == linked) << zone << "\n" << sync.out;
    }
}

// A wrong calendar would unlink the whole plan: the run stops first; --force goes ahead.
TEST_F(CliTest, AWrongCalendarStopsTheRunWithStatusFour)
{
    ASSERT_EQ(onFiles("link-tasks").status, 0);
    std::ofstream(calendar(), std::ios::binary | std::ios::trunc)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nEND:VCALENDAR\r\n";
    const std::string planBefore = read(plan());
    const Result stopped = onFiles("sync");
    EXPECT_EQ(stopped.status, 4);
    EXPECT_NE(stopped.err.find("nichts wurde geschrieben"), std::string::npos) << stopped.err;
    EXPECT_NE(stopped.err.find("--force"), std::string::npos);
    EXPECT_EQ(read(plan()), planBefore);
    EXPECT_EQ(onFiles("sync", {"--force"}).status, 0);
    EXPECT_NE(read(plan()), planBefore);
}

// One day as the period takes that day's appointments; without --calendar the stored one is taken.
TEST_F(CliTest, LinkAppointmentsOfADayAndTheStoredCalendar)
{
    ASSERT_EQ(onFiles("link-appointments", {"--from", "19.01.2027", "--to", "19.01.2027"}).status, 0);
    EXPECT_EQ(loadPlan()->project().tasks().back()->name(), "Abstimmung Vermieter");
    ASSERT_EQ(zelvant({"config", "calendar", calendar().string()}).status, 0);
    const Result run = zelvant({"link-tasks", "--project", plan().string(), "--tasks", "3", "--quiet"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(read(calendar()).find("SUMMARY:Bedarf erheben"), std::string::npos);
}

TEST_F(CliTest, UnlinkClearsBothSides)
{
    ASSERT_EQ(onFiles("link-tasks", {"--tasks", "7,8"}).status, 0);
    ASSERT_EQ(onFiles("unlink", {"--tasks", "7"}).status, 0);
    const Result linked = zelvant({"list", "linked", "--project", plan().string()});
    EXPECT_EQ(linked.out.find("Kisten packen"), std::string::npos);
    EXPECT_NE(linked.out.find("IT abbauen"), std::string::npos);
    const std::string ics = read(calendar());
    EXPECT_EQ(ics.find("X-ZELVANT-NAME=voDediVave:\r\n"), std::string::npos); // no empty property left behind
    EXPECT_NE(ics.find("IT abbauen\r\n"), std::string::npos);
}

// An appointment deleted in the calendar comes back when the stored setting says so (a DWORD 1),
// and the flag against it wins: then the task is unlinked.
TEST_F(CliTest, RecreationFollowsTheFlagOrTheStoredSetting)
{
    ASSERT_EQ(onFiles("link-tasks", {"--tasks", "8"}).status, 0);
    editCalendar("cal.subcomponents.remove(event('IT abbauen'))\n");
    const std::string deleted = read(calendar());
    std::ofstream(dir / "registry.txt")
        << "[HKEY_CURRENT_USER\\Software\\Brimek\\Zelvant\\Settings]\n\"CreateDeletedApps\"=dword:00000001\n";
    ASSERT_EQ(onFiles("sync").status, 0);
    EXPECT_NE(read(calendar()).find("SUMMARY:IT abbauen"), std::string::npos);
    std::ofstream(calendar(), std::ios::binary | std::ios::trunc) << deleted;
    ASSERT_EQ(onFiles("sync", {"--no-recreate-deleted"}).status, 0);
    EXPECT_EQ(read(calendar()).find("SUMMARY:IT abbauen"), std::string::npos);
    EXPECT_EQ(loadPlan()->project().taskById(8).getField(kText29), "");
}

TEST_F(CliTest, FailuresAreListedAndGiveStatusOne)
{
    // A summary task takes its dates from its subtasks, so the calendar cannot move it.
    ASSERT_EQ(onFiles("link-tasks", {"--tasks", "2", "--summary"}).status, 0);
    editCalendar("move(event('Planung'), D(2027,2,8,8,0), D(2027,2,8,12,0))\n");
    const Result run = onFiles("sync");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Vorgang 2 \u201EPlanung\u201C"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Fehler: "), std::string::npos);
}

// Each kind of bad command line: its exit status, and the words that tell the user what is wrong
// and what to do instead. None of them writes anything.
TEST_F(CliTest, BadCommandLinesSayWhatIsWrongAndWriteNothing)
{
    const std::string planBefore = read(plan()), calendarBefore = read(calendar());
    std::ofstream(dir / "kaputt.xml") << "<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks>";
    std::ofstream(dir / "kaputt.ics") << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\n";
    const std::string p = plan().string(), c = calendar().string();
    auto on = [&](std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--project", p, "--calendar", c});
        return args;
    };
    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool display = true;
    };
    const std::vector<Case> cases{
        {{"frobnicate"}, "Unbekannter Befehl \u201Efrobnicate\u201C. Befehle: sync, link-tasks"},
        {{"sync"}, "Pflichtangabe fehlt: --project"},
        {{"sync", "--project"}, "Der Wert von --project fehlt"},
        {on({"sync", "--gibt-es-nicht"}), "Unbekannte Angabe \u201E--gibt-es-nicht\u201C"},
        {on({"sync", "--recreate-deleted", "--no-recreate-deleted"}), "schlie\u00DFen einander aus"},
        {on({"link-appointments", "--from", "01.01.2027"}), "--from braucht auch --to"},
        {on({"link-tasks", "--busy", "vielleicht"}),
         "\u201Evielleicht\u201C f\u00FCr --busy. Erlaubt: frei, mit-vorbehalt"},
        {{"list", "dinge", "--project", p}, "\u201Edinge\u201C f\u00FCr die Liste"},
        {on({"link-tasks", "--resource", "Niemand"}), "Ressource \u201ENiemand\u201C. Ressourcen im Plan: "},
        {on({"link-appointments", "--from", "31.02.2027", "--to", "01.03.2027"}),
         "--from: \u201E31.02.2027\u201C ist kein g\u00FCltiges Datum. Bitte als TT.MM.JJJJ"},
        {on({"link-appointments", "--from", "02.03.2027", "--to", "01.03.2027"}),
         "--to 01.03.2027 liegt vor --from 02.03.2027"},
        {on({"link-appointments", "--from", "01.01.1983", "--to", "01.03.2027"}),
         "01.01.1984 und 31.12.2049"},
        {on({"link-tasks", "--tasks", "3,x"}), "--tasks"},
        {on({"link-tasks", "--tasks", "99"}), "--tasks: Der Plan hat keinen Vorgang Nr. 99"},
        {{"sync", "--project", (dir / "fehlt.xml").string(), "--calendar", c}, "fehlt.xml"},
        {{"sync", "--project", (dir / "kaputt.xml").string(), "--calendar", c}, "kaputt.xml"},
        {{"sync", "--project", p, "--calendar", (dir / "kaputt.ics").string()}, "kaputt.ics"},
        {{"sync", "--project", p}, ""}, // no default calendar set yet
        {{"config", "farbe"},
         "Unbekannte Einstellung \u201Efarbe\u201C. Einstellungen: calendar, timezone, sync-type"},
        {{"config", "timezone", "Mars/Olympus"}, "zelvant config timezone Europe/Berlin"},
        {{"config", "calendar", (dir / "fehlt.ics").string()}, "fehlt.ics: Die Datei existiert nicht"},
        {{"config", "calendar", "http://kalender.example/cal/"}, "\u00FCber https://"},
        {{"sync", "--project", p, "--calendar", "https://anna:geheim@kalender.example/"}, "~/.netrc"},
        {{"sync", "--project", p, "--calendar", "http://127.0.0.1:9/cal/"},
         "127.0.0.1:9/cal/ ist nicht erreichbar"},
        {{"list", "calendars"}, "--server URL fehlt"},
        {on({"sync", "--cacert", (dir / "fehlt.pem").string()}), "--cacert: Die CA-Datei"},
        {{"undo"}, "keinen Lauf"},
        {{"wizard", "--project", p}, "braucht eine grafische Sitzung", false},
        {{"quicksync", "--project", p}, "tut dasselbe: zelvant sync", false},
    };
    for (const Case& row : cases) {
        std::vector<std::pair<std::string, std::string>> saved;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            if (const char* value = std::getenv(name); value && !row.display) {
                saved.emplace_back(name, value);
                ::unsetenv(name);
            }
        const Result run = zelvant(row.args);
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
        const std::string shown = ::testing::PrintToString(row.args) + "\n" + run.err;
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << shown;
        EXPECT_EQ(run.err.find(" is required"), std::string::npos) << shown;
        EXPECT_EQ(run.err.find("geheim"), std::string::npos) << shown; // credentials are never shown
    }
    EXPECT_EQ(read(plan()), planBefore);
    EXPECT_EQ(read(calendar()), calendarBefore);
    EXPECT_FALSE(fs::exists(dir / "Umzug.xml.bak"));
}

// The help of every command and the man page built from it speak German: none of the parser's
// own English headings and placeholders may show through.
TEST_F(CliTest, HelpAndManPageAreGerman)
{
    const std::vector<std::vector<std::string>> pages{
        {"--help"},
        {"sync", "--help"},
        {"link-tasks", "--help"},
        {"link-appointments", "--help"},
        {"unlink", "--help"},
        {"list", "--help"},
        {"wizard", "--help"},
        {"quicksync", "--help"},
        {"undo", "--help"},
        {"config", "--help"},
        {"config", "calendar", "--help"},
        {"config", "timezone", "--help"},
        {"manpage"},
    };
    for (const auto& args : pages) {
        const Result run = zelvant(args);
        EXPECT_EQ(run.status, 0) << ::testing::PrintToString(args) << run.err;
        for (const char* english :
             {"Options", "Subcommands", "Positionals", "REQUIRED", "TEXT", "Usage", "Excludes", "Needs"})
            EXPECT_EQ(run.out.find(english), std::string::npos)
                << ::testing::PrintToString(args) << ": " << english;
    }
}

TEST_F(CliTest, FileChangedMeanwhileGivesStatusThreeAndOverwritesNothing)
{
    FileRegistry registry(dir / "registry.txt");
    std::ostringstream out, err;
    cli::CommandContext context{registry, out, err};
    const std::string theirs = read(calendar()) + "\r\n"; // someone else saves the calendar during our run
    context.beforeSave = [&] { std::ofstream(calendar(), std::ios::binary | std::ios::app) << "\r\n"; };
    cli::CommandOptions options;
    options.project = plan();
    options.calendar = calendar();
    options.quiet = true;
    const std::string planBefore = read(plan());

    EXPECT_EQ(cli::runLinkTasks(options, context), cli::kConflict);

    EXPECT_EQ(read(calendar()), theirs);
    EXPECT_EQ(read(plan()), planBefore);
    EXPECT_TRUE(fs::exists(dir / "Kalender.ics.zelvant-conflict"));
    EXPECT_NE(err.str().find("Kalender.ics"), std::string::npos);
}

// A dry run shows the changes and writes nothing, not even a run to undo; the last run that wrote
// is taken back once, whatever ran after it without writing.
TEST_F(CliTest, DryRunWritesNothingAndUndoTakesBackTheLastRunOnlyOnce)
{
    const std::string planBefore = read(plan()), calendarBefore = read(calendar());
    const Result dry = onFiles("link-tasks", {"--dry-run", "--tasks", "7"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_NE(dry.out.find("Termin \u201EKisten packen (3)\u201C (22.01.2027 08:00 \u2013 22.01.2027 17:00)"),
              std::string::npos);
    EXPECT_EQ(read(plan()) + read(calendar()), planBefore + calendarBefore);
    EXPECT_FALSE(fs::exists(dir / "Umzug.xml.bak"));
    EXPECT_EQ(zelvant({"undo"}).status, 2) << "a dry run leaves nothing to undo";

    ASSERT_EQ(onFiles("link-tasks").status, 0);
    ASSERT_NE(read(plan()), planBefore);
    ASSERT_EQ(onFiles("sync").status, 0); // writes nothing: the link-tasks run stays the last one
    const Result preview = zelvant({"undo", "--dry-run"});
    EXPECT_EQ(preview.status, 0) << preview.err;
    EXPECT_NE(preview.out.find(plan().string()), std::string::npos) << preview.out;
    EXPECT_NE(read(plan()), planBefore);

    const Result undo = zelvant({"undo"});
    ASSERT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(read(plan()), planBefore);
    EXPECT_EQ(read(calendar()), calendarBefore);
    EXPECT_NE(undo.out.find(calendar().string()), std::string::npos) << undo.out;
    EXPECT_EQ(zelvant({"undo"}).status, 2);
    EXPECT_EQ(read(plan()), planBefore);
}

// The user moves an appointment, the sync carries it into the plan; the undo takes back the
// sync only: the plan as before it, the calendar with the user's move. The same for the sync in
// its window.
TEST_F(CliTest, UndoOfASyncKeepsTheUsersCalendarEdit)
{
    for (const char* command : {"sync", "quicksync"}) {
        SCOPED_TRACE(command);
        fs::copy_file(fs::path(ZELVANT_EXAMPLES) / "Umzug.xml", plan(), fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(ZELVANT_EXAMPLES) / "Kalender.ics", calendar(),
                      fs::copy_options::overwrite_existing);
        ASSERT_EQ(onFiles("link-tasks").status, 0);
        editCalendar("move(event('Umzugstag'), D(2027,2,3,8,0), D(2027,2,3,12,0))\n");
        const std::string planBefore = read(plan()), calendarBefore = read(calendar());
        const Result sync =
            zelvant({command, "--project", plan().string(), "--calendar", calendar().string()});
        ASSERT_EQ(sync.status, 0) << sync.err;
        ASSERT_EQ(loadPlan()->project().taskById(10).start(), makeDateTime(2027, 2, 3, 8, 0));

        const Result undo = zelvant({"undo"});
        ASSERT_EQ(undo.status, 0) << undo.err;
        EXPECT_EQ(read(plan()), planBefore);
        EXPECT_EQ(read(calendar()), calendarBefore);
    }
}

} // namespace
} // namespace zelvant
