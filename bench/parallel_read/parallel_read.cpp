// The read ceiling of a file: N threads read it with pread in 1 MiB pieces,
// each into a buffer of its own, taking the pieces in turn; nothing is
// searched. The MPEG figures compare the checker with it.
//   parallel_read THREADS FILE
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: parallel_read THREADS FILE\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    const int fd = ::open(argv[2], O_RDONLY);
    if (fd < 0 || threads < 1) {
        std::perror(argv[2]);
        return 1;
    }
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::atomic<long long> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            std::vector<char> buffer(kPiece);
            for (;;) {
                const long long piece = next.fetch_add(1);
                const ssize_t n = ::pread(fd, buffer.data(), kPiece, static_cast<off_t>(piece) * static_cast<off_t>(kPiece));
                if (n < 0)
                    failed = true;
                if (n <= 0)
                    return;
            }
        });
    }
    for (std::thread& t : pool)
        t.join();
    return failed ? 1 : 0;
}
