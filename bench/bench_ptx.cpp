// PTX decoding of a 256 x 256 format-129 image against libjpeg-turbo decoding a baseline JPEG
// of the same image with the same quantisation (the luminance table on every component, no
// subsampling, the standard Huffman tables), so that both decoders do the same work. Prints the
// ratio of the mean times at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// jpeglib.h needs <cstdio> before it.
#include <jpeglib.h>

#include "engine/PtxDecoder.h"
#include "engine/PtxTables.h"
#include "tools/qorvdata/PtxEncoder.h"

namespace {

// Encodes one generated picture as PTX and as JPEG, then times a PTX decoder and two JPEG decodes
// that differ only in DCT method. The picture and both encodings are built once, on first use, and
// shared read-only by the benchmarks, which fetch them before their timed loops. Each benchmark
// also reports coded size and PSNR against the source, so speed can be read beside fidelity. A
// custom reporter collects times by benchmark name, and main divides them once the runs are over.
constexpr int side = 256;
constexpr int quality = 100;

// A texture-like picture: gradients, soft shapes and a little grain.
std::vector<uint8_t> picture() {
    std::vector<uint8_t> rgba(side * side * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // A fixed seed and unsigned wraparound give the same grain on each run, so coded sizes
            // and times stay comparable. The shift binds before the mask, so grain is 0..15 minus
            // 8, that is -8..7.
            seed = seed * 1103515245u + 12345u;
            int grain = static_cast<int>(seed >> 16 & 15) - 8;
            // Rings around (128, 100), about 42 pixels from crest to crest (2 pi / 0.15).
            double ring = std::sin(std::hypot(x - 128.0, y - 100.0) * 0.15);
            uint8_t* p = &rgba[static_cast<size_t>((y * side + x) * 4)];
            p[0] = static_cast<uint8_t>(std::clamp(90 + x / 2 + grain, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(120 + 60 * ring) + grain, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(200 - y / 2 + ((x / 32 + y / 32) % 2) * 30 + grain, 0, 255));
            p[3] = 255;
        }
    return rgba;
}

struct Images {
    // Initialised before the constructor body runs, which encodes from it.
    std::vector<uint8_t> source = picture();
    std::string ptx;
    std::vector<unsigned char> jpeg;

    Images() {
        std::string error;
        if (!qorvdata::encodePtx(source.data(), side, side, false, quality, ptx, error)) {
            std::fprintf(stderr, "bench_ptx: %s\n", error.c_str());
            std::exit(1);
        }
        jpeg_compress_struct c;
        jpeg_error_mgr e;
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        unsigned char* memory = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &memory, &size);
        c.image_width = side;
        c.image_height = side;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // Fills in defaults from the input colour space, so that must be set first; the tables and
        // sampling factors set below would be overwritten if this came later.
        jpeg_set_defaults(&c);
        // PTX scales the luminance table by 100 / quality and uses it for every plane.
        unsigned int table[64];
        for (int k = 0; k < 64; ++k) table[k] = ptxQuantTable[k];
        // The scale is a percentage: quality 100 gives 100 and leaves the table as it is, quality
        // 50 would give 200 and double each entry. Slot 0 serves luminance and slot 1 both
        // chrominance planes, so both get the same table.
        jpeg_add_quant_table(&c, 0, table, 10000 / quality, TRUE);
        jpeg_add_quant_table(&c, 1, table, 10000 / quality, TRUE);
        for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
        jpeg_start_compress(&c, TRUE);
        std::vector<unsigned char> row(side * 3);
        while (c.next_scanline < side) {
            for (int x = 0; x < side; ++x)
                for (int k = 0; k < 3; ++k)
                    row[static_cast<size_t>(x * 3 + k)] =
                        source[(c.next_scanline * side + static_cast<size_t>(x)) * 4 + static_cast<size_t>(k)];
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&c, rows, 1);
        }
        // Flushes the last output and sets memory and size, so the copy must follow it. The
        // library allocated that buffer, and the caller frees it.
        jpeg_finish_compress(&c);
        jpeg.assign(memory, memory + size);
        std::free(memory);
        jpeg_destroy_compress(&c);
    }
};

const Images& images() {
    static const Images instance;
    return instance;
}

// Expects tightly packed three-byte pixels; the source has four, and its alpha is skipped. A mean
// squared error of 1 gives about 48.1 dB, and identical pixels give infinity.
double psnrAgainstSource(const unsigned char* rgb) {
    const auto& source = images().source;
    double sum = 0;
    for (int i = 0; i < side * side; ++i)
        for (int k = 0; k < 3; ++k) {
            double d = double(rgb[i * 3 + k]) - source[static_cast<size_t>(i * 4 + k)];
            sum += d * d;
        }
    return 10 * std::log10(255.0 * 255.0 / (sum / (side * side * 3)));
}

void decodePtx(benchmark::State& state) {
    const auto& ptx = images().ptx;
    std::vector<unsigned char> pixels(ptxMaxImageBytes);
    int kind, width, height;
    for (auto _ : state) {
        const char* error = decodePtxBy(reinterpret_cast<const uint8_t*>(ptx.data()), ptx.size(), pixels.data(),
                                        pixels.size(), &kind, &width, &height);
        if (error) state.SkipWithError(error);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["coded_bytes"] = static_cast<double>(ptx.size());
    state.counters["psnr_db"] = psnrAgainstSource(pixels.data());
    state.SetItemsProcessed(state.iterations() * side * side);
}

void decodeJpeg(benchmark::State& state, J_DCT_METHOD method) {
    const auto& jpeg = images().jpeg;
    std::vector<unsigned char> pixels(side * side * 3);
    jpeg_decompress_struct d;
    jpeg_error_mgr e;
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    for (auto _ : state) {
        // One decompressor serves all iterations, so its creation is not timed; the source must be
        // set again to restart at the first byte.
        jpeg_mem_src(&d, jpeg.data(), jpeg.size());
        jpeg_read_header(&d, TRUE);
        // Reading the header resets the decoding parameters to defaults, so these two are set
        // after it, in each iteration.
        d.out_color_space = JCS_RGB;
        d.dct_method = method;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW rows[1] = {pixels.data() + static_cast<size_t>(d.output_scanline) * side * 3};
            jpeg_read_scanlines(&d, rows, 1);
        }
        jpeg_finish_decompress(&d);
        benchmark::DoNotOptimize(pixels.data());
    }
    jpeg_destroy_decompress(&d);
    state.counters["coded_bytes"] = static_cast<double>(jpeg.size());
    state.counters["psnr_db"] = psnrAgainstSource(pixels.data());
    state.SetItemsProcessed(state.iterations() * side * side);
}

BENCHMARK(decodePtx);
BENCHMARK_CAPTURE(decodeJpeg, fast_integer, JDCT_IFAST);
BENCHMARK_CAPTURE(decodeJpeg, accurate_integer, JDCT_ISLOW);

// Keeps each run's mean time so that the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Repetitions share a name, so the last one's time stays. Times are in each benchmark's
        // own unit, so the ratio needs the same unit on both sides.
        for (const auto& run : runs)
            if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // These keys must match the registered names, where a captured case is function/case. A
    // benchmark filtered out or failed has no entry, and its ratio is not printed.
    auto ptx = reporter.times.find("decodePtx");
    for (const char* peer : {"decodeJpeg/fast_integer", "decodeJpeg/accurate_integer"}) {
        auto jpeg = reporter.times.find(peer);
        // Adding 11 skips "decodeJpeg/". A ratio of 2.00 means PTX took twice as long.
        if (ptx != reporter.times.end() && jpeg != reporter.times.end() && jpeg->second > 0)
            std::printf("PTX decode time / libjpeg-turbo %s: %.2f\n", peer + 11, ptx->second / jpeg->second);
    }
    return 0;
}
