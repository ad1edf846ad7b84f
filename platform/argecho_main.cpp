// Test helper: writes the arguments it received, and the show command it was handed, to the
// file named by ARGECHO_OUT, each followed by a zero byte. Then it exits with ARGECHO_EXIT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* out = std::getenv("ARGECHO_OUT");
    if (!out)
        return 2;
    std::FILE* f = std::fopen(out, "wb");
    if (!f)
        return 3;
    const char* show = std::getenv("BRIKX_SHOW");
    std::fprintf(f, "show=%s", show ? show : "none");
    std::fputc(0, f);
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc(0, f);
    }
    std::fclose(f);
    const char* code = std::getenv("ARGECHO_EXIT");
    return code ? std::atoi(code) : 0;
}
