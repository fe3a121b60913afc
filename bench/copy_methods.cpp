// The ways a song can be copied out of an archive on Linux, side by side:
//
//   copy_methods <archive> <folder> <offset> <bytes> <rounds>
//
// copies <bytes> from <offset> of <archive> into a new file in <folder> (at offset
// 0, as an extracted song starts) in 1 MiB requests, as the extractor asks, with
// each method once per round (the order turning every round, a sync before each),
// and prints the median, lowest and highest wall and CPU times per method.
#include <fcntl.h>
#include <sys/sendfile.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kPage = 4096;
constexpr long kRequest = 1 << 20;

double Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

// The extractor's fallback: a quarter MiB buffer.
void ThroughBuffer(int in, off_t& from, int out, off_t& to, long count) {
    static char buffer[256 * 1024];
    while (count > 0) {
        const ssize_t got = pread(in, buffer, std::min<long>(count, sizeof buffer), from);
        if (got <= 0 || pwrite(out, buffer, got, to) != got) Fail("buffer copy");
        from += got, to += got, count -= got;
    }
}

void CopyFileRange(int in, off_t& from, int out, off_t& to, long count) {
    while (count > 0) {
        loff_t a = from, b = to;
        const ssize_t n = copy_file_range(in, &a, out, &b, count, 0);
        if (n <= 0) Fail("copy_file_range");
        from += n, to += n, count -= n;
    }
}

// sendfile writes at the destination's file position, not at an offset of ours.
void SendFile(int in, off_t& from, int out, off_t& to, long count) {
    if (lseek(out, to, SEEK_SET) != to) Fail("lseek");
    while (count > 0) {
        off_t a = from;
        const ssize_t n = sendfile(out, in, &a, count);
        if (n <= 0) Fail("sendfile");
        from += n, to += n, count -= n;
    }
}

// The bytes up to the source's next page boundary by hand, the rest by the kernel:
// the source is then page-aligned, the destination no longer is.
template <void (*Kernel)(int, off_t&, int, off_t&, long)>
void HeadByHand(int in, off_t& from, int out, off_t& to, long count) {
    const long head = std::min(count, (kPage - from % kPage) % kPage);
    ThroughBuffer(in, from, out, to, head);
    Kernel(in, from, out, to, count - head);
}

struct Method {
    const char* name;
    void (*copy)(int, off_t&, int, off_t&, long);
};

const Method kMethods[] = {
    {"256 KiB buffer", ThroughBuffer},
    {"copy_file_range", CopyFileRange},
    {"head by hand + copy_file_range", HeadByHand<CopyFileRange>},
    {"sendfile", SendFile},
    {"head by hand + sendfile", HeadByHand<SendFile>},
};
constexpr int kCount = sizeof kMethods / sizeof kMethods[0];

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: copy_methods <archive> <folder> <offset> <bytes> <rounds>\n");
        return 2;
    }
    const std::string copy = std::string(argv[2]) + "/copy_methods.out";
    const long offset = std::atol(argv[3]), bytes = std::atol(argv[4]);
    const int rounds = std::max(1, std::atoi(argv[5]));
    std::vector<double> wall[kCount], cpu[kCount];
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < kCount; ++k) {
            const int m = (k + round) % kCount;
            unlink(copy.c_str());
            sync();
            const int in = open(argv[1], O_RDONLY), out = open(copy.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
            if (in < 0 || out < 0) Fail("open");
            const double wall0 = Now(CLOCK_MONOTONIC), cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID);
            off_t from = offset, to = 0;
            for (long left = bytes; left > 0; left -= kRequest)
                kMethods[m].copy(in, from, out, to, std::min(left, kRequest));
            close(out);
            close(in);
            wall[m].push_back(Now(CLOCK_MONOTONIC) - wall0);
            cpu[m].push_back(Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
        }
    unlink(copy.c_str());
    std::printf("%ld bytes from offset %ld, %d rounds; ms\n", bytes, offset, rounds);
    for (int m = 0; m < kCount; ++m) {
        std::sort(wall[m].begin(), wall[m].end());
        std::sort(cpu[m].begin(), cpu[m].end());
        std::printf("%-32s wall median %7.1f  lowest %7.1f  highest %7.1f | CPU median %7.1f  lowest %7.1f\n",
                    kMethods[m].name, wall[m][wall[m].size() / 2], wall[m].front(), wall[m].back(),
                    cpu[m][cpu[m].size() / 2], cpu[m].front());
    }
    return 0;
}
