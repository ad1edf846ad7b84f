// make_seeds OUTDIR: writes the seed inputs of the fuzz targets (OUTDIR/TARGET/seeds/...), each
// a small valid file made by this project's own writers: the link writer, the packer, the
// install-log writer, the PMCS10 stream writer, the replay writer, the network protocol's writer, the MIDI maker the media
// tests use, and the soundfont tool with its hand-made font. The form-data seed is the test form
// mkform writes at build time (copied by hand). The package archives that meet the names the
// on-disk target plants are written entry by entry here, since the packer always begins with
// the install log.
#include "filesource/compressstream.h"
#include "game/rules/replay.h"
#include "archive/installlog.h"
#include "platform/shelllink.h"
#include "platform/winpath.h"
#include "media/mediafixtures.h"
#include "tools/edtpack/packer.h"
#include "game/net/protocol.h"
#include "media/soundfontfixtures.h"
#include "tools/sf2subset/sf2subset.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace brikx;

namespace {

fs::path g_out;

void save(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path dir = g_out / target / "seeds";
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string entry(const std::string& name, const std::string& content)
{
    std::string bytes = name;
    bytes += '\0';
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((content.size() >> shift) & 0xFF);
    return bytes + content;
}

void links()
{
    const struct {
        const char* file;
        const char* path;
        const char* arguments;
        const char* description;
        ShowCommand show;
    } cases[] = {
        {"game.lnk", "C:\\Brikx\\Brikxgame.exe", "", "No description available", ShowCommand::Maximized},
        {"network.lnk", "\\\\server\\games\\Brikx\\Uninstall.exe", "", "", ShowCommand::Normal},
        {"arguments.lnk", "C:\\Program Files\\Brikx\\Brikxgame.exe", "-level 3 \"two words\"", "Jeu – écran", ShowCommand::MinNoActive},
        {"relative.lnk", ".\\rec.sh", "", "", ShowCommand::Normal},
    };
    for (const auto& c : cases) {
        ShellLink link;
        link.setPath(c.path);
        link.setArguments(c.arguments);
        link.setDescription(c.description);
        link.setWorkingDirectory(winpath::directoryPart(c.path));
        link.setShowCommand(c.show);
        save("shelllink_fuzz", c.file, text(link.toBytes()));
    }
}

void packages(const fs::path& scratch)
{
    // A package the way the build makes one: the log first, then every folder's files.
    const fs::path tree = scratch / "tree";
    const std::pair<const char*, const char*> files[] = {
        {"Brikxgame.exe", "MZ game"}, {"Uninstall.exe", "MZ uninstall"}, {"Purger.exe", "MZ purger"},
        {"brikx.hlp", "<html></html>"}, {"Midi/orvel1.mid", "MThd"}, {"Waves/click.wav", "RIFF"},
        {"Blocs/a.bmp", "BM"}, {"Blocs/set1/a1.bmp", "BM1"},
    };
    for (const auto& [name, content] : files) {
        fs::create_directories((tree / name).parent_path());
        std::ofstream(tree / name, std::ios::binary) << content;
    }
    edtpack::createPackage(scratch / "Brikx.edt", tree);
    std::ifstream in(scratch / "Brikx.edt", std::ios::binary);
    const std::string packed{std::istreambuf_iterator<char>(in), {}};
    save("package_fuzz", "packed.edt", packed);
    save("package_read_fuzz", "packed.edt", packed);

    // One archive a planted place, each after a first good entry.
    const std::pair<const char*, const char*> planted[] = {
        {"file-link.edt", "Brikxgame.exe"},    {"link-in-other-case.edt", "readme"},
        {"dangling-link.edt", "new.txt"},      {"folder-link.edt", "MIDI\\orvel1.mid"},
        {"folder-link-above.edt", "blocs\\set1\\a1.bmp"}, {"dangling-folder-link.edt", "waves\\row.wav"},
        {"hard-link.edt", "Brikx.hlp"},        {"fifo.edt", "Brikx.log"},
        {"folder-in-the-way.edt", "purger.exe"},
    };
    for (const auto& [file, name] : planted)
        save("package_fuzz", file, entry("ok.txt", "ok") + entry(name, "written through?"));
    save("package_read_fuzz", "names-and-sizes.edt",
         entry("a.txt", "") + entry("midi\\b.mid", "MThd") + entry("caf\xE9.txt", "x") + entry("a.txt", "again"));
}

void logs()
{
    save("installlog_fuzz", "brikx.log",
         formatInstallLog({"Brikxgame.exe", "Uninstall.exe", "Purger.exe", "Midi\\orvel1.mid", "Blocs\\set1\\a1.bmp"}));
    save("installlog_fuzz", "blanks-and-accents.log", formatInstallLog({"read me.txt", "caf\u00E9\\\u20AC.txt", ""}));
}

std::string pmcs(const std::string& data)
{
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    io::ViewStream source(bytes);
    io::MemoryStream packed;
    TCompressStream().WriteCompressed(source, packed, static_cast<std::int64_t>(bytes.size()));
    return {packed.data().begin(), packed.data().end()};
}

void streams()
{
    const std::string prose = "Seven kinds of pieces fall into a well ten cells wide; full rows vanish and score. ";
    std::string repeated;
    for (int i = 0; i < 500; ++i)
        repeated += prose;
    std::string counting;
    for (int i = 0; i < 40000; ++i)
        counting += static_cast<char>((i * 7) ^ (i >> 5));
    save("fuzz_pmcs_read", "empty.pmc", pmcs(""));
    save("fuzz_pmcs_read", "prose.pmc", pmcs(prose));
    save("fuzz_pmcs_read", "two-blocks.pmc", pmcs(repeated));
    save("fuzz_pmcs_read", "mixed.pmc", pmcs(counting));
    save("fuzz_roundtrip", "prose.txt", prose);
    save("fuzz_roundtrip", "runs.bin", std::string(300, 'a') + std::string(40, '\0') + "abcabcabcabc");
}

void music()
{
    const auto bytes = [](const test::Bytes& b) { return std::string(b.begin(), b.end()); };
    save("midifile_fuzz", "one-second.mid", bytes(test::oneSecondTune()));
    test::Track slow;
    slow.tempo(0, 1000000).ev(0, {0x90, 60, 90}).ev(960, {0x80, 60, 0}).tempo(0, 250000).ev(480, {0x90, 62, 90});
    test::Track other;
    other.ev(0, {0xC1, 0x10}).ev(100, {0x91, 40, 70}).ev(300, {0x81, 40, 0});
    save("midifile_fuzz", "tempo-changes.mid", bytes(test::smf(480, {slow.end(10).bytes, other.end(0).bytes})));
    const test::Bytes band = soundfont::test::band().bytes();
    const test::Bytes drums = sf2::subset(band, {{{128, 0}, {{36, 100}}}});
    const test::Bytes narrowed = sf2::subset(band, {{{0, 0}, {{60, 80}, {61, 100}, {64, 50}}}, {{0, 33}, {{40, 90}, {50, 90}}}});
    save("sf2subset_fuzz", "band.sf2", bytes(band));
    save("sf2subset_fuzz", "drums.sf2", bytes(drums));
    save("sf2subset_fuzz", "narrowed.sf2", bytes(narrowed));
    // The soundfont reader's input is a pdta list's body: from its type on, past it.
    const auto pdta = [&](const test::Bytes& font) {
        const std::string all = bytes(font);
        const std::size_t at = all.find("pdta");
        return all.substr(at + 4);
    };
    save("soundfont_fuzz", "band.pdta", pdta(band));
    save("soundfont_fuzz", "narrowed.pdta", pdta(narrowed));
}

}  // namespace

// What a joiner reads in a match, as the first byte (the chunk size the target feeds by) and the
// frames the host writes; and an announcement of a hosted match.
void matches()
{
    using namespace net;
    std::string match = encode(ourHello(Role::Host)) + encode(Start{1, 2, true, 3, 4});
    for (int y = 0; y < 4; ++y)
        match += encode(Piece{5, std::uint8_t(y), 1, 'c', 'e'}) + encode(Heartbeat{});
    Well well;
    well.flags = Well::kLanded | Well::kRowsRemoved;
    well.rowsRemoved = 1;
    well.rows[20] = 0x2F7;
    match += encode(well) + encode(Counters{126, 1, 1}) + encode(Rubble{2}) + encode(Level{2, 930});
    match += encode(Pause{}) + encode(Continue{}) + encode(GameOver{Role::Joiner, Ending::Topped});
    save("protocol_fuzz", "match.bin", std::string(1, '\x07') + match);
    save("protocol_fuzz", "refused.bin", std::string(1, '\x00') + encode(Refuse{RefuseReason::Version, 1}));
    save("protocol_fuzz", "announce.bin",
         std::string(1, '\x3f') + encodeAnnounce(Announce{kProtocolVersion, 24680, 0x0123456789abcdefull, "desk"}));
    save("protocol_fuzz", "query.bin", std::string(1, '\x3f') + encodeQuery(0x0123456789abcdefull));

    // What hostile hosts sent: rubble owed past any match, pauses faster than any person.
    const std::string started = encode(ourHello(Role::Host)) + encode(Start{1, 2, false, 1, 0});
    std::string rubble = started;
    for (int i = 0; i < 2000; ++i)
        rubble += encode(Rubble{255});
    save("protocol_fuzz", "hostile-rubble-flood.bin", std::string(1, '\x3f') + rubble);
    std::string pauses = started;
    for (int i = 0; i < 2000; ++i)
        pauses += encode(i % 2 ? Message(Continue{}) : Message(Pause{}));
    save("protocol_fuzz", "hostile-pause-flood.bin", std::string(1, '\x3f') + pauses);
}

void replays()
{
    using namespace brikx::engine;
    Replay one;
    one.seed = 7;
    one.drawsBefore = 12;
    one.steps = 40;
    one.score[0] = 65;
    one.actions = {{0, {PlayerId::One, KeyAction::Left}}, {3, {PlayerId::One, KeyAction::Turn}},
                   {3, {PlayerId::One, KeyAction::HardDrop}}, {17, {PlayerId::One, KeyAction::TurnBack}}};
    save("replay_fuzz", "one-player.brp", text(writeReplay(one)));
    Replay match;
    match.seed = 0x123456789abcdefull;
    match.twoPlayers = true;
    match.players = ReplayPlayers::AgainstComputer;
    match.handicap = Handicap{5, 3};
    match.steps = 9;
    match.score[0] = 9;
    match.score[1] = 34;
    match.actions = {{1, {PlayerId::Two, KeyAction::Down}}, {9, {PlayerId::One, KeyAction::Right}}};
    save("replay_fuzz", "match-handicap.brp", text(writeReplay(match)));

    // A network match from the joiner's side: frames before, between and after its actions.
    Replay network;
    network.seed = 0xfeedull;
    network.twoPlayers = true;
    network.players = ReplayPlayers::Network;
    network.steps = 12;
    network.score[0] = 40;
    network.score[1] = 126;
    network.side = 1;
    network.actions = {{2, {PlayerId::One, KeyAction::Right}}, {5, {PlayerId::One, KeyAction::HardDrop}}};
    auto frame = [](const brikx::net::Message& m) {
        const std::string bytes = brikx::net::encode(m);
        return std::vector<unsigned char>(bytes.begin() + 2, bytes.end());
    };
    network.frames.push(0, 0, frame(brikx::net::Piece{5, 0, 1, 'c', 'f'}));
    network.frames.push(5, 1, frame(brikx::net::Counters{126, 1, 1}));
    network.frames.push(5, 2, frame(brikx::net::Rubble{2}));
    network.frames.push(7, 2, frame(brikx::net::Level{2, 930}));
    network.frames.push(12, 2, frame(brikx::net::GameOver{brikx::net::Role::Host, brikx::net::Ending::Topped}));
    save("replay_fuzz", "network-joiner.brp", text(writeReplay(network)));

    // Hostile files inside the caps: more actions in a step than any game takes, a flood of
    // rubble and one of pauses from the other machine.
    Replay crowded = one;
    crowded.actions.assign(std::size_t(kMaxActionsPerStep) + 1, {0, {PlayerId::One, KeyAction::Turn}});
    save("replay_fuzz", "hostile-actions-in-one-step.brp", text(writeReplay(crowded)));
    Replay flood = network;
    flood.frames.clear();
    for (int i = 0; i < 2000; ++i)
        flood.frames.push(0, 0, frame(brikx::net::Rubble{255}));
    save("replay_fuzz", "hostile-rubble-flood.brp", text(writeReplay(flood)));
    flood.frames.clear();
    for (int i = 0; i < 2000; ++i)
        flood.frames.push(0, 0, frame(brikx::net::Pause{}));
    save("replay_fuzz", "hostile-pause-flood.brp", text(writeReplay(flood)));

    // The first version of the file: no network section after the actions.
    std::vector<unsigned char> first = writeReplay(one);
    first.erase(first.end() - 9, first.end());
    first[8] = 1;
    const std::uint32_t sum = crc32(first);
    for (int i = 0; i < 4; ++i)
        first.push_back(static_cast<unsigned char>(sum >> (8 * i)));
    save("replay_fuzz", "one-player-version1.brp", text(first));
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
        return 2;
    }
    g_out = argv[1];
    const fs::path scratch = fs::temp_directory_path() / ("brikx-seeds-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    links();
    packages(scratch);
    logs();
    streams();
    music();
    matches();
    replays();
    fs::remove_all(scratch);
    return 0;
}
