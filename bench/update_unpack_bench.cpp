// tastoria-update's unpacking: a 20 MB update archive of 200 files (100 KB of random bytes each,
// deflated, as program files that hardly compress) unpacked over a program folder, first into an
// empty folder, then over the files the first run left (the usual update), each the median of
// RUNS runs.
//
//   update_unpack_bench [RUNS]      (default 5)
#include "text/private_folder.h"
#include "updater/update_archive.h"
#include "updater/zip_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <vector>

using namespace tastoria;
using Clock = std::chrono::steady_clock;

namespace {

// The archive holds 200 × 102,400 = 20,480,000 bytes of file data.
constexpr int kFiles = 200;
constexpr std::size_t kFileBytes = 100 * 1024;

std::vector<test::ZipEntry> programFiles() {
    // A fixed seed gives the same archive every time, and random bytes barely deflate.
    std::mt19937_64 random(2026);
    std::vector<test::ZipEntry> entries;
    for (int i = 0; i < kFiles; ++i) {
        std::string bytes(kFileBytes, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        // The files are spread over ten subfolders; file 13, for example, goes into part3.
        const std::string folder = "resources/part" + std::to_string(i % 10) + "/";
        // S_IFREG marks a regular file; every 20th file (0, 20, … 180) is 0755 and the rest are
        // 0644.
        entries.push_back({folder + "file" + std::to_string(i) + ".bin", std::move(bytes),
                           S_IFREG | (i % 20 == 0 ? 0755 : 0644)});
    }
    return entries;
}

double medianMs(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    // For an even count this takes the upper middle value: with 4 times it takes index 2.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // A non-numeric argument makes atoi return 0, which max raises to 1, so the medians always
    // have a value.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    PrivateFolder folder;
    const std::string archive = folder.file("temp.zip");
    if (!test::writeZip(archive, programFiles())) {
        std::fprintf(stderr, "update_unpack_bench: cannot write the archive\n");
        return 1;
    }
    std::vector<double> fresh;
    std::vector<double> over;
    for (int run = 0; run < runs; ++run) {
        const std::string target = folder.file("program" + std::to_string(run));
        // The same target is unpacked twice: first into an empty folder, then over the files the
        // first pass left.
        for (std::vector<double>* times : {&fresh, &over}) {
            const Clock::time_point start = Clock::now();
            const UnpackReport report = UpdateArchive::unpack(archive, target);
            times->push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // The check comes after the time is recorded; any incomplete unpack ends the bench.
            if (!report.complete || report.filesWritten != kFiles) {
                std::fprintf(stderr, "update_unpack_bench: unpacking failed\n");
                return 1;
            }
        }
        // Each run's tree is removed so that the next run starts from an empty folder of its own.
        std::filesystem::remove_all(target);
    }
    // This is the compressed archive's size in decimal megabytes.
    const double megabytes = static_cast<double>(std::filesystem::file_size(archive)) / 1e6;
    std::printf("unpack of a %.1f MB archive of %d files into an empty folder: median %.0f ms "
                "(%d runs)\n",
                megabytes, kFiles, medianMs(fresh), runs);
    std::printf("unpack of the same archive over its files: median %.0f ms (%d runs)\n",
                medianMs(over), runs);
    return 0;
}
