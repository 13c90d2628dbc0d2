// Runs a fuzz target over saved inputs, without the fuzzing engine: every
// file named, and every file in every folder named, once.  A crash or a
// sanitizer report ends the program; otherwise it prints how many inputs
// were replayed and exits with status 0 (1 if there were none).
//
// Files are read with C streams and folders listed with the system's own
// calls, not with std::ifstream and std::filesystem: both hold or convert
// the C library's multibyte state, and the C++ library that a Universal
// CRT program links was built for msvcrt, whose state has another size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<std::uint8_t> bytes;
    bool read = file != nullptr;
    if (read) {
        std::uint8_t block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.insert(bytes.end(), block, block + got);
        read = std::ferror(file) == 0;
        std::fclose(file);
    }
    if (!read) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

// The regular files in `folder`; false when it is no folder.
#if defined(_WIN32)
bool list_folder(const std::string& folder, std::vector<std::string>* files) {
    _finddata_t entry{};
    intptr_t search = _findfirst((folder + "/*").c_str(), &entry);
    if (search == -1) return false;
    do {
        if ((entry.attrib & _A_SUBDIR) == 0) files->push_back(folder + "/" + entry.name);
    } while (_findnext(search, &entry) == 0);
    _findclose(search);
    return true;
}
#else
bool list_folder(const std::string& folder, std::vector<std::string>* files) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return false;
    while (const dirent* entry = readdir(listing)) {
        std::string path = folder + "/" + entry->d_name;
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) files->push_back(path);
    }
    closedir(listing);
    return true;
}
#endif

} // namespace

int main(int argc, char* argv[]) {
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::string> files;
        if (!list_folder(argv[i], &files)) files.emplace_back(argv[i]);
        for (const std::string& file : files) {
            if (replay(file)) ++replayed;
        }
    }
    std::printf("replayed %zu inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
