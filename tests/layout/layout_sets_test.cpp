#include "io/ini_file.h"
#include "layout/layout_sets.h"
#include "layout/printers.h"
#include "support/temp_dir.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

// Every set holds this before the reading, so that what is kept shows as well as what is read.
LayoutSets Initial() {
    LayoutSets sets;
    // The odd values make a partial change visible: "A=10,20" gives {10, 6, true}, where only Left
    // is new.
    sets[0]["A"] = {5, 6, true};
    sets[kPresetUsual]["A"] = {7, 8, true};
    sets[kPresetFried]["A"] = {9, 9, false};
    return sets;
}

struct Entry {
    int set;
    AnsiString name;
    WindowDataSet value;
};

} // namespace

TEST(ReadLayoutSets, ReadsSetSectionsOfARealSettingsFile) {
    struct Case {
        const char* what;
        // A std::string, because one case holds zero bytes; its literal has the s suffix, which
        // keeps what follows the first of them.
        std::string file;
        std::vector<Entry> expected; // entries changed or added over Initial()
    };
    // Two kinds of bad section differ. A number outside 1 to 9 only skips its section, so [Set9]
    // after [Set11] is still read; a number that cannot be parsed ends the reading. Values are
    // stored as they are parsed: "B=10,20" leaves {10, 0, false}, and in "B=1,2,1,1" the rest
    // "1,1" is no number, so Left and Top stay. In the binary case the zero byte before the key is
    // dropped like a blank, and the later value \x01 stops the reading before C.
    const Case cases[] = {
        {"set 3 fills layout set 2", "[Set3]\nA=10,20,1\n", {{2, "A", {10, 20, true}}}},
        {"the main section and other keys",
         "[Main]\nTop=20\nLeft=20\nA=1,1,1\n[Set2]\nA=1,2,0\nB=-3,-4,1\n",
         {{1, "A", {1, 2, false}}, {1, "B", {-3, -4, true}}}},
        {"an existing entry is replaced", "[Set1]\nA=10,20,0\n", {{0, "A", {10, 20, false}}}},
        {"any value but 0 is visible", "[Set4]\nA=10,20,5\n", {{3, "A", {10, 20, true}}}},
        {"comments are cut",
         "[Set1] // first\nA=10,20,1//old value\n//B=1,1,1\n",
         {{0, "A", {10, 20, true}}}},
        {"sets 10, 0 and 11 are ignored",
         "[Set10]\nA=1,1,1\n[Set0]\nB=1,1,1\n[Set11]\nC=1,1,1\n[Set9]\nD=2,2,1\n",
         {{8, "D", {2, 2, true}}}},
        {"a lower-case header ends the set section",
         "[Set3]\nA=1,2,1\n[set4]\nB=1,1,1\n",
         {{2, "A", {1, 2, true}}}},
        {"a section may come twice",
         "[Set1]\nB=1,1,1\n[Main]\nX=1\n[Set1]\nC=2,2,0\n",
         {{0, "B", {1, 1, true}}, {0, "C", {2, 2, false}}}},
        {"lines without = are skipped",
         "[Set1]\nnoequals\n\n   \nB=1,2,1\n",
         {{0, "B", {1, 2, true}}}},
        {"blanks around the key stay in the key; blanks before a number are allowed",
         "[Set1]\n  B = 1, 2, 1\r\n",
         {{0, "B ", {1, 2, true}}}},
        {"numbers in hexadecimal", "[Set$2]\nB=$10,0x20,1\n", {{1, "B", {16, 32, true}}}},
        {"the key is what comes before the first =", "[Set1]\nB=C=1,2,1\nD=1,1,1\n", {}},
        {"an empty key", "[Set1]\n=1,2,1\n", {{0, "", {1, 2, true}}}},
        {"a header with text behind ]", "[Set2]junk\nB=1,1,1\n", {{1, "B", {1, 1, true}}}},
        {"a set number that overflows once lowered", "[Set-2147483648]\nB=1,1,1\n", {}},
        // A malformed line ends the reading; what came before it stays.
        {"only one comma stores Left, then stops",
         "[Set1]\nB=10,20\nC=1,1,1\n",
         {{0, "B", {10, 0, false}}}},
        {"only one comma keeps the other values of an existing entry",
         "[Set1]\nA=10,20\nC=1,1,1\n",
         {{0, "A", {10, 6, true}}}},
        {"no comma stores nothing", "[Set1]\nB=10\nC=1,1,1\n", {}},
        {"a bad left stores nothing", "[Set1]\nB=x,1,1\n", {}},
        {"a bad visible keeps left and top", "[Set1]\nB=1,2,1,1\n", {{0, "B", {1, 2, false}}}},
        {"a value with a blank behind it", "[Set1]\nB=1 ,2,1\n", {}},
        {"a missing ]", "[Set2\nB=1,1,1\n", {}},
        {"a set number that is no number", "[Setx]\nB=1,1,1\n", {}},
        {"an empty set number", "[Set]\nB=1,1,1\n", {}},
        {"entries before a bad header stay",
         "[Set1]\nB=1,1,1\n[Set2x]\n[Set3]\nC=1,1,1\n",
         {{0, "B", {1, 1, true}}}},
        {"an empty file", "", {}},
        {"a UTF-8 byte-order mark before the first header",
         "\xEF\xBB\xBF[Set1]\nB=1,2,1\n",
         {{0, "B", {1, 2, true}}}},
        {"binary bytes",
         "[Set1]\n\x00\xff"
         "B=1,2,1\n\x00=\x01,\x02\nC=1,1,1\n"s,
         {{0,
           "\xff"
           "B",
           {1, 2, true}}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir.Write("kelvane.ini", c.file);
        LayoutSets expected = Initial();
        for (const Entry& e : c.expected) {
            // An entry of the same name is replaced and a new one is added, as the reading should
            // do.
            expected[size_t(e.set)][e.name] = e.value;
        }
        LayoutSets sets = Initial();
        ReadLayoutSets(file, sets);
        EXPECT_EQ(sets, expected) << c.what;
    }
}

TEST(ReadLayoutSets, MissingFileReadsNothing) {
    TempDir dir;
    LayoutSets sets = Initial();
    ReadLayoutSets(dir / "kelvane.ini", sets);
    EXPECT_EQ(sets, Initial());
    // Neither failure may throw or clear what the sets held before.
    ReadLayoutSets(dir.path(), sets); // a folder cannot be read as a file
    EXPECT_EQ(sets, Initial());
}

namespace {

// A process that saves one window into layout set `set` each time it is told to, with the round
// as its place, and answers 'y' for a save done and 'n' for one that failed.
class Saver {
public:
    // One pipe carries the start signal to the child and the other its answer back. In each pair,
    // index 0 is the reading end and index 1 the writing end.
    Saver(const std::filesystem::path& file, int set, const AnsiString& window) {
        int go[2];
        int done[2];
        if (pipe(go) != 0 || pipe(done) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = fork();
        if (pid_ == 0) {
            // The child must give up its copy of the writing end, or its own read would not see
            // the end of the pipe when the parent closes it, and the child would wait for ever.
            close(go[1]);
            close(done[0]);
            char c = 0;
            // The child counts the rounds itself, in step with the test's loop, so the signal need
            // not carry a number.
            for (int round = 1; read(go[0], &c, 1) == 1; ++round) {
                vWindow w;
                w.Name = window;
                w.Left = round;
                w.Top = -round;
                w.Visible = true;
                char result = 'y';
                try {
                    SaveLayoutSet(file, set, {w});
                } catch (const std::exception&) {
                    // An exception must not leave the child's loop, since it would unwind into the
                    // copied test program. It becomes an answer instead.
                    result = 'n';
                }
                if (write(done[1], &result, 1) != 1) {
                    break;
                }
            }
            // _exit skips the exit handlers and the buffered output copied from the parent, which
            // would otherwise run and appear twice.
            _exit(0);
        }
        // With the parent's copy of the answering end closed, Result() sees the end of the pipe if
        // the child dies, instead of waiting.
        close(go[0]);
        close(done[1]);
        go_ = go[1];
        done_ = done[0];
    }
    // A copy would close the same pipes and wait for the same process a second time.
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;
    // Without a next round the process ends.
    ~Saver() {
        // Closing comes before waiting: the child's read then returns 0 and its loop ends. In the
        // other order waitpid would not return.
        close(go_);
        close(done_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    // The byte's value does not matter, only that one arrives.
    void Go() const { EXPECT_EQ(write(go_, "g", 1), 1); }
    // Waits until the child has answered; '?' means that it ended without doing so.
    char Result() const {
        char c = 0;
        return read(done_, &c, 1) == 1 ? c : '?';
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    int done_ = -1;
};

} // namespace

// Two viewers that save at the same moment: each reads, changes and replaces the file, and
// without a lock the later one would drop the other's set.
TEST(SaveLayoutSet, TwoProcessesSavingAtOnceKeepBothSets) {
    TempDir dir;
    const auto file = dir.Write("kelvane.ini", "[Main]\r\nTop=20\r\n");
    const Saver first(file, 0, "A");
    // The second child also inherits the first one's signal pipe. Locals are destroyed in reverse
    // order, so the second child ends first and the first can then see its pipe close.
    const Saver second(file, 1, "B");
    for (int round = 1; round <= 40; ++round) {
        // Both are started before either answer is read, so that the two saves can overlap.
        first.Go();
        second.Go();
        const std::array<char, 2> results = {first.Result(), second.Result()};
        ASSERT_EQ(results, (std::array<char, 2>{'y', 'y'})) << "round " << round;
        LayoutSets sets;
        ReadLayoutSets(file, sets);
        // The place changes with every round, {3, -3, true} in the third, so a save that got lost
        // cannot pass on the values of the round before.
        ASSERT_EQ(sets[0]["A"], (WindowDataSet{round, -round, true})) << "round " << round;
        ASSERT_EQ(sets[1]["B"], (WindowDataSet{round, -round, true})) << "round " << round;
    }
    // The section that no set owns must survive all the saves; the default 0 would show that it
    // was lost.
    EXPECT_EQ(IniFile(file).ReadInteger("Main", "Top", 0), 20);
}
