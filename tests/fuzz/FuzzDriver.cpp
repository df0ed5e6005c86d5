// Runs a fuzz target without libFuzzer, as the test suite does with the
// project's own compiler: every input of its seed folder, then inputs made
// by mutating them with a fixed seed, so that a run is the same every time.
//
//   fuzz_<target> [--runs N] [--seed S] [SEED-FOLDER]
//
// With clang, scripts/fuzz builds the same targets for libFuzzer instead.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One mutation of the kinds that find parsers' faults: a byte changed, bytes
// put in or taken out, a stretch repeated, or a piece of another input.
Bytes mutate(const Bytes& from, const std::vector<Bytes>& all, std::mt19937& random) {
    Bytes out = from;
    const auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int s = 0; s < steps; ++s) {
        switch (pick(5)) {
            case 0:
                if (!out.empty()) out[pick(out.size())] = static_cast<std::uint8_t>(pick(256));
                break;
            case 1:
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(pick(out.size() + 1)),
                           static_cast<std::uint8_t>(pick(256)));
                break;
            case 2:
                if (!out.empty())
                    out.erase(out.begin() + static_cast<std::ptrdiff_t>(pick(out.size())));
                break;
            case 3:
                if (!out.empty() && out.size() < 100000) {
                    const std::size_t at = pick(out.size());
                    const std::size_t n = 1 + pick(std::min<std::size_t>(out.size() - at, 64));
                    const Bytes piece(out.begin() + static_cast<std::ptrdiff_t>(at),
                                      out.begin() + static_cast<std::ptrdiff_t>(at + n));
                    for (std::size_t r = pick(8); r > 0; --r)
                        out.insert(out.end(), piece.begin(), piece.end());
                }
                break;
            default:
                if (!all.empty()) {
                    const Bytes& other = all[pick(all.size())];
                    out.insert(out.begin() + static_cast<std::ptrdiff_t>(pick(out.size() + 1)),
                               other.begin(), other.end());
                }
                break;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 2000;
    unsigned seed = 1;
    std::vector<Bytes> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::atol(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        } else if (std::filesystem::is_directory(a)) {
            for (const auto& f : std::filesystem::directory_iterator(a))
                inputs.push_back(readFileBytes(f.path()));
        }
    }
    if (inputs.empty()) inputs.push_back({});
    for (const Bytes& input : inputs)
        LLVMFuzzerTestOneInput(input.data(), input.size());
    std::mt19937 random(seed);
    for (long r = 0; r < runs; ++r) {
        const Bytes input = mutate(inputs[r % static_cast<long>(inputs.size())], inputs, random);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%zu seeds and %ld mutations ran\n", inputs.size(), runs);
    return 0;
}
