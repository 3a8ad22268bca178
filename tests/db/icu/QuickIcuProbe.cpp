// Preloaded into the test programs (and into what they start: isql-fb, gfix, the program itself).
//
// Firebird looks for the ICU library once in each process that attaches a database, trying some
// 160 names (libicuuc.so.4_19, libicuuc.so.419, ...) until one loads. Each name that the loader does
// not know costs it some twenty failed opens and a look in its cache, which it maps and unmaps
// again; with threads running, each unmapping flushes the other processors' address tables. That
// was 0.2 s of system time a process alone on the machine and 0.5 s under load, in each of about a
// thousand database cases.
//
// Here a name of an ICU library that no library folder holds fails at its first open (a path that
// does not exist); every other name goes to dlopen as it came, so what loads is what would have.
#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxNames = 256;
constexpr std::size_t kNameSize = 64;
constexpr char kPrefix[] = "libicu";
constexpr std::size_t kPrefixLength = sizeof(kPrefix) - 1;

char present[kMaxNames][kNameSize];
int presentCount = 0;
// Too many names, or a name too long, to be sure: every name then goes to dlopen.
bool unsure = false;
pthread_once_t listed = PTHREAD_ONCE_INIT;

void ListFolder(const char* folder, std::size_t length)
{
    char path[4096];
    if (length == 0 || length >= sizeof(path))
        return;
    std::memcpy(path, folder, length);
    path[length] = '\0';
    DIR* dir = opendir(path);
    if (!dir)
        return;
    for (dirent* entry; (entry = readdir(dir)) != nullptr;) {
        if (std::strncmp(entry->d_name, kPrefix, kPrefixLength) != 0)
            continue;
        if (std::strlen(entry->d_name) >= kNameSize || presentCount == kMaxNames) {
            unsure = true;
            break;
        }
        std::strcpy(present[presentCount++], entry->d_name);
    }
    closedir(dir);
}

void ListFolders(const char* folders)
{
    while (folders && *folders) {
        const char* end = std::strchr(folders, ':');
        const std::size_t length = end ? static_cast<std::size_t>(end - folders) : std::strlen(folders);
        ListFolder(folders, length);
        folders = end ? end + 1 : nullptr;
    }
}

// The folders the loader searches for a bare name: LD_LIBRARY_PATH's, the C library's own (in its
// /usr and root forms) and the usual ones.
void ListPresent()
{
    ListFolders(std::getenv("LD_LIBRARY_PATH"));
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&opendir), &info) && info.dli_fname) {
        const char* file = info.dli_fname;
        if (const char* slash = std::strrchr(file, '/')) {
            const std::size_t length = static_cast<std::size_t>(slash - file);
            ListFolder(file, length);
            char other[4096];
            if (std::strncmp(file, "/usr/", 5) == 0) {
                ListFolder(file + 4, length - 4);
            } else if (length + 4 < sizeof(other)) {
                std::memcpy(other, "/usr", 4);
                std::memcpy(other + 4, file, length);
                ListFolder(other, length + 4);
            }
        }
    }
    ListFolders("/usr/local/lib:/usr/lib:/lib");
}

bool Absent(const char* name)
{
    pthread_once(&listed, ListPresent);
    if (unsure || presentCount == 0)
        return false;
    for (int i = 0; i < presentCount; ++i) {
        if (std::strcmp(present[i], name) == 0)
            return false;
    }
    return true;
}

using TDlopen = void* (*)(const char*, int);

}  // namespace

extern "C" void* dlopen(const char* file, int mode)
{
    static const TDlopen next = reinterpret_cast<TDlopen>(dlsym(RTLD_NEXT, "dlopen"));
    if (file && std::strncmp(file, kPrefix, kPrefixLength) == 0 && !std::strchr(file, '/')
        && std::strlen(file) < kNameSize && Absent(file)) {
        char missing[kNameSize + 32] = "/nonexistent-icu-library/";
        std::strcat(missing, file);
        return next(missing, mode);
    }
    return next(file, mode);
}
