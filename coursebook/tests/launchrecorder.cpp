// A stand-in for a program of the course menu: appends to the file named by LAUNCH_RECORD one
// line "pid|program|arguments|directory|descriptors" (the descriptors it holds beyond standard
// input, output and error, space-separated), then, while the file named by LAUNCH_LINGER
// exists, waits two seconds and appends "pid|done".
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    const char *record = std::getenv("LAUNCH_RECORD");
    if (!record)
        return 2;
    std::string descriptors;
    if (DIR *fds = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(fds)) {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(fds))
                descriptors += (descriptors.empty() ? "" : " ") + std::string(entry->d_name);
        }
        closedir(fds);
    }
    char directory[4096] = {};
    if (!getcwd(directory, sizeof directory))
        return 2;
    if (FILE *out = std::fopen(record, "a")) {
        std::fprintf(out, "%d|%s|%d|%s|%s\n", int(getpid()), argv[0], argc - 1, directory,
                     descriptors.c_str());
        std::fclose(out);
    }
    const char *linger = std::getenv("LAUNCH_LINGER");
    if (linger && access(linger, F_OK) == 0) {
        sleep(2);
        if (FILE *out = std::fopen(record, "a")) {
            std::fprintf(out, "%d|done\n", int(getpid()));
            std::fclose(out);
        }
    }
    return 0;
}
