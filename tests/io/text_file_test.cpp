#include "base/ansi.h"
#include "base/limits.h"
#include "base/msg_table.h"
#include "io/text_file.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

TEST(SplitLines, BreaksAtCrLfLfAndCr) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\r\n", {"", ""}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitLines(c.bytes), c.lines) << "input of " << c.bytes.size() << " bytes";
    }
}

TEST(ReadFileBytes, RefusesMissingAndOversizedFiles) {
    TempDir dir;
    EXPECT_THROW(ReadFileBytes(dir / "missing.txt", 100), FileReadError);
    const auto p = dir.Write("big.txt", std::string(101, 'x'));
    EXPECT_THROW(ReadFileBytes(p, 100), FileReadError);
    EXPECT_EQ(ReadFileBytes(p, 101).size(), 101u);
}

// Each line costs memory beyond its bytes, so the lines are counted before the file is split.
TEST(ReadLines, RefusesFilesOfMoreLinesThanTheLimit) {
    TempDir dir;
    const size_t most = size_t(limits::kMaxTextLines);
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    };
    const Case cases[] = {
        {"at the limit, last line unbroken", std::string(most - 1, '\n') + "last", true},
        {"at the limit, CR LF",
         [&] {
             std::string s;
             for (size_t i = 0; i < most; ++i) {
                 s += "\r\n";
             }
             return s;
         }(),
         true},
        {"one line more", std::string(most, '\r') + "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.Write("lines.txt", c.bytes);
        if (c.read) {
            EXPECT_EQ(ReadLines(path).size(), most);
            continue;
        }
        try {
            ReadLines(path);
            ADD_FAILURE() << "accepted";
        } catch (const FileReadError& e) {
            EXPECT_NE(std::string(e.what()).find("lines.txt has more lines"), std::string::npos)
                << e.what();
        }
    }
}

TEST(Sjis, BuiltInTextsKeepTheirBytes) {
    const MsgTable& t = BuiltInMessages();
    // Half-width katakana are single bytes; the wave dash and the ideographic space are the
    // code page's double-byte forms.
    EXPECT_EQ(t[kMsgSettingError], "setting.txt\xB4\xD7\xB0");
    EXPECT_EQ(t[kMsgEditedIt].substr(0, 2), "\x81\x40");
    EXPECT_EQ(t[kMsgModeRange], " \xD3\xB0\xC4\xDE\x82\xCD"
                                "0\x81\x60"
                                "8\x82\xE6");
    for (const AnsiString& text : t) {
        EXPECT_EQ(text.find('?'), std::string::npos) << "a character is missing in Shift-JIS";
        EXPECT_EQ(EncodeSjis(DecodeSjis(text)), text);
    }
}

// One buffer serves file after file: each read gives exactly that file's bytes, never what a
// larger file before it left behind, and a refused file leaves the buffer usable.
TEST(FileBuffer, EachReadGivesExactlyThatFile) {
    TempDir dir;
    const std::string large(300000, 'L');
    const std::string small("small\0file", 10);
    const auto largePath = dir.Write("large.bin", large);
    const auto smallPath = dir.Write("small.bin", small);
    const auto emptyPath = dir.Write("empty.bin", "");
    auto text = [](std::span<const uint8_t> bytes) {
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };

    FileBuffer buffer;
    EXPECT_EQ(text(buffer.Read(largePath, 300000)), large);
    EXPECT_EQ(text(buffer.Read(smallPath, 100)), small);
    EXPECT_EQ(buffer.Read(emptyPath, 100).size(), 0u);
    EXPECT_THROW(buffer.Read(dir / "missing.bin", 100), FileReadError);
    EXPECT_THROW(buffer.Read(largePath, 299999), FileReadError);
    EXPECT_THROW(buffer.Read(dir.path(), limits::kMaxBmpFileBytes), FileReadError);
    EXPECT_EQ(text(buffer.Read(smallPath, 100)), small);
    EXPECT_EQ(text(buffer.Read(largePath, 300000)), large);
}

// Opening a FIFO for reading waits for a writer, and a device or a socket is no file to read:
// each reader refuses them at once, naming the file. A FIFO holds no writer here, so a reader
// that opened it as a file would wait; it runs in a child process that is stopped then.
TEST(SpecialFiles, EveryReaderRefusesThemWithoutWaiting) {
    TempDir dir;
    const auto fifo = dir / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto socketPath = dir / "socket.txt";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::copy_n(socketPath.c_str(), socketPath.string().size(), address.sun_path);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const auto folder = dir / "folder.txt";
    std::filesystem::create_directories(folder);

    struct Reader {
        const char* name;
        std::function<void(const std::filesystem::path&)> read;
    };
    const Reader readers[] = {
        {"ReadFileBytes", [](const auto& p) { ReadFileBytes(p, 100); }},
        {"FileBuffer", [](const auto& p) { FileBuffer().Read(p, 100); }},
        {"ReadLines", [](const auto& p) { ReadLines(p); }},
    };
    for (const std::filesystem::path& special :
         {fifo, socketPath, folder, std::filesystem::path("/dev/null")}) {
        for (const Reader& reader : readers) {
            const std::optional<std::string> said = RunInChild([&] {
                try {
                    reader.read(special);
                    return std::string("read");
                } catch (const FileReadError& e) {
                    return std::string(e.what());
                }
            });
            // A socket cannot be opened at all; everything else is opened without waiting and
            // then refused.
            const std::string expected =
                special == socketPath
                    ? "cannot open " + special.string() + ": No such device or address"
                    : special.string() + " is not a regular file";
            EXPECT_EQ(said, expected) << reader.name << " of " << special;
        }
    }
    ::close(listening);
}
