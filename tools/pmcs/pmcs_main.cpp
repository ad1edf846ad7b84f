// pmcs: writes and reads PMCS10 compressed streams.
//
//   pmcs c IN OUT   compresses IN's bytes into one PMCS10 stream
//   pmcs d IN OUT   expands the one PMCS10 stream that IN holds
//
// "-" stands for standard input or output. A named OUT appears only when the whole job
// succeeded, so damaged input never leaves a half-written or clobbered file behind. Damaged
// input gets a message that says what is wrong and exit code 1; a wrong command line exit code 2.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <cstring>
#include <string>

#include "filesource/compressstream.h"
#include "filesource/parallelcompressor.h"
#include "platform/lastguard.h"

namespace {

namespace fs = std::filesystem;
using brikx::Exception;
using brikx::io::FileStream;

// The output file, written under a temporary name beside its final one and renamed into
// place by commit(); dropped if the job fails.
class Output {
public:
    explicit Output(const std::string& path) : m_path(path)
    {
        if (path == "-") {
            m_stream.emplace(FileStream::standardOutput());
            return;
        }
        const fs::path target(path);
        std::string pattern = (target.parent_path().empty() ? fs::path(".") : target.parent_path()).string() + "/." +
                              target.filename().string() + ".XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw Exception("Cannot create file \"" + path + "\": " + std::strerror(errno));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        m_temporary = pattern;
        m_stream.emplace(m_temporary, FileStream::Mode::Create);
    }
    ~Output()
    {
        if (!m_temporary.empty()) {
            std::error_code ignored;
            fs::remove(m_temporary, ignored);
        }
    }

    FileStream& stream() { return *m_stream; }

    void commit()
    {
        m_stream->close();
        if (m_temporary.empty())
            return;
        std::error_code error;
        fs::rename(m_temporary, m_path, error);
        if (error)
            throw Exception("Cannot write \"" + m_path + "\": " + error.message());
        m_temporary.clear();
    }

private:
    std::string m_path;
    std::string m_temporary;
    std::optional<FileStream> m_stream;
};

FileStream openInput(const std::string& path)
{
    if (path == "-")
        return FileStream::standardInput();
    return FileStream(path, FileStream::Mode::Read);
}

// A stream needs a destination that can seek back to its total: standard output that is a
// pipe gets the stream through memory (the compressed bytes only, so at most a little more
// than the input). The blocks are compressed on every core, into the very stream one core
// writes.
void compress(FileStream& in, Output& out)
{
    brikx::ParallelCompressor compressor;
    FileStream& destination = out.stream();
    if (destination.seekable()) {
        compressor.WriteCompressed(in, destination, std::numeric_limits<std::int64_t>::max());
        return;
    }
    brikx::io::MemoryStream spool;
    compressor.WriteCompressed(in, spool, std::numeric_limits<std::int64_t>::max());
    destination.write(spool.data().data(), spool.data().size());
}

void expand(FileStream& in, Output& out, const std::string& inName)
{
    brikx::TCompressStream().ReadCompressed(in, out.stream());
    // The stream ends where its total says; more bytes mean the total was damaged.
    std::uint8_t probe[4096];
    std::int64_t extra = 0;
    for (std::size_t n; (n = in.read(probe, sizeof probe)) > 0;)
        extra += static_cast<std::int64_t>(n);
    if (extra > 0)
        throw brikx::ELzrw1KHCompressor("Damaged compressed stream: " + std::to_string(extra) +
                                        " bytes follow the end its total announces in " + inName);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: pmcs c IN OUT   compress IN into a PMCS10 stream\n"
                 "       pmcs d IN OUT   expand the PMCS10 stream in IN\n"
                 "IN or OUT may be - for standard input or output.\n");
    return 2;
}

}  // namespace

static int run(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    const std::string mode = argv[1], inName = argv[2], outName = argv[3];
    if (mode != "c" && mode != "d")
        return usage();
    try {
        FileStream in = openInput(inName);
        Output out(outName);
        if (mode == "c")
            compress(in, out);
        else
            expand(in, out, inName == "-" ? "standard input" : inName);
        out.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pmcs: %s: %s\n", inName == "-" ? "standard input" : inName.c_str(), e.what());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    return brikx::runMain("pmcs", [&] { return run(argc, argv); });
}
