// The program as it is started, before any library is loaded: it starts the batch
// program (quillfold-batch) for the commands that need no page and no window, and the
// full program (quillfold-gui) for everything else, both from the folder of this
// executable and with the arguments unchanged, in this same process.
//
// Either program handles every command line as the other does (the batch program hands
// on what it cannot do to the full one), so the choice made here from the bare words
// of the command line decides only which libraries are loaded, never what a command
// does. Only the C library is used, so that this step costs next to nothing.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// An option that names a command the batch program runs: --import, --check, --report,
// --help, --version (one dash or two, as the parser takes them) and -h, -v.
bool isBatchOption(const char *arg)
{
    if (arg[0] != '-')
        return false;
    const char *name = arg + (arg[1] == '-' ? 2 : 1);
    static const char *const words[] = {"import", "check", "report", "help", "version", "h", "v"};
    for (const char *word : words) {
        const size_t length = strlen(word);
        if (strncmp(name, word, length) == 0 && (name[length] == '\0' || name[length] == '='))
            return true;
    }
    return false;
}

// The path of the program `name` in the folder of this executable's real file, in
// `path`; false when that folder is unknown or the path too long.
bool besideThis(const char *argv0, const char *name, char *path, size_t size)
{
    const ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length > 0) {
        path[length] = '\0';
    } else {
        // Without /proc: the name the program was started by, when it holds a folder.
        if (!argv0 || !strchr(argv0, '/') || !realpath(argv0, path))
            return false;
    }
    char *slash = strrchr(path, '/');
    if (!slash || size_t(slash + 1 - path) + strlen(name) + 1 > size)
        return false;
    strcpy(slash + 1, name);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bool batch = false;
    for (int i = 1; i < argc && !batch; ++i)
        batch = isBatchOption(argv[i]);
    const char *name = batch ? "quillfold-batch" : "quillfold-gui";
    // realpath() writes up to PATH_MAX bytes.
    char path[PATH_MAX];
    if (besideThis(argc > 0 ? argv[0] : nullptr, name, path, sizeof path)) {
        execv(path, argv);
        fprintf(stderr, "quillfold: cannot start %s: %s\n", path, strerror(errno));
    } else {
        fprintf(stderr, "quillfold: cannot find %s beside this program.\n", name);
    }
    return 127;
}
