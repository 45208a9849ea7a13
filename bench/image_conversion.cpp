// Image conversion of a 4000 x 3000 photograph-like JPEG made in the run:
// bare libjpeg decoding of the file beside ConvertImageToMonoBmp at scales 1.0
// and 2.0. The conversion should cost at most 1.3 x the bare decode at 1.0.
//
// Memory: this program replaces malloc and its relatives with counting
// wrappers around the C library's own, so the decoders' allocations are seen
// as well as ours. Each benchmark reports the peak of bytes held beyond what
// was held when it started ("peak_extra_MB") and that peak over the decoded
// picture's size, width x height x 3 ("peak_over_decoded", target <= 1.2).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "downloads/ImageConversion.h"

// ---- allocation counting ---------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define ZARVO_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVO_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ZARVO_COUNT_ALLOCATIONS
#define ZARVO_COUNT_ALLOCATIONS 1
#endif

namespace {

std::atomic<std::int64_t> gHeld{0};
std::atomic<std::int64_t> gPeak{0};

void counted(void* p) {
    if (!p) return;
    const std::int64_t now = gHeld.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                             static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t peak = gPeak.load(std::memory_order_relaxed);
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

void uncounted(void* p) {
    if (p) gHeld.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
}

// The peak from here on, above what is held now.
struct PeakWatch {
    std::int64_t base = gHeld.load();
    PeakWatch() { gPeak.store(base); }
    std::int64_t extra() const { return gPeak.load() - base; }
};

}  // namespace

#if ZARVO_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    counted(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    counted(p);
    return p;
}
void* realloc(void* old, size_t n) {
    const std::int64_t before = old ? static_cast<std::int64_t>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p) {
        gHeld.fetch_sub(before);
        counted(p);
    } else if (n == 0) {
        gHeld.fetch_sub(before);
    }
    return p;
}
void free(void* p) {
    uncounted(p);
    __libc_free(p);
}
void* memalign(size_t align, size_t n) {
    void* p = __libc_memalign(align, n);
    counted(p);
    return p;
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
    void* p = memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) { return memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), n); }
}
#endif

// ---- the picture -----------------------------------------------------------------

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kDecodedBytes = double{kWidth} * kHeight * 3;

// A photograph-like picture: soft gradients, a few shaded discs, a fine
// texture and noise, written as a baseline JPEG of quality 90.
std::string makePhoto() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zarvo-bench-photo-" + std::to_string(getpid()) + ".jpg");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return {};
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(kWidth * 3);
    std::uint32_t seed = 12345;
    const struct {
        double x, y, r;
    } discs[] = {{900, 800, 500}, {2800, 1400, 700}, {1800, 2300, 400}, {3500, 500, 300}};
    while (cinfo.next_scanline < cinfo.image_height) {
        const double y = cinfo.next_scanline;
        for (int x = 0; x < kWidth; ++x) {
            double light = 0.35 + 0.4 * x / kWidth + 0.2 * y / kHeight;
            for (const auto& d : discs) {
                const double dist = std::hypot(x - d.x, y - d.y) / d.r;
                if (dist < 1) light += 0.35 * (1 - dist * dist) - 0.15;
            }
            const double texture = 0.06 * std::sin(x * 0.07) * std::cos(y * 0.05) + 0.03 * std::sin((x + y) * 0.31);
            seed = seed * 1664525 + 1013904223;
            const double noise = ((seed >> 24) - 128) / 2048.0;
            const double v = std::clamp(light + texture + noise, 0.0, 1.0);
            row[3 * x] = static_cast<JSAMPLE>(255 * std::clamp(v * 1.05, 0.0, 1.0));
            row[3 * x + 1] = static_cast<JSAMPLE>(255 * v);
            row[3 * x + 2] = static_cast<JSAMPLE>(255 * std::clamp(v * 0.85 + 0.05, 0.0, 1.0));
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    return path.string();
}

// Made once, before the benchmarks run, and removed after them (main below).
std::string gPhoto;
const std::string& photo() { return gPhoto; }

void reportMemory(benchmark::State& state, std::int64_t peak) {
    state.counters["peak_extra_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak_over_decoded"] = static_cast<double>(peak) / kDecodedBytes;
#if !ZARVO_COUNT_ALLOCATIONS
    state.counters["memory_not_counted"] = 1;
#endif
}

// libjpeg alone: the file decoded to RGB rows, one at a time, and dropped.
void BM_BareJpegDecode(benchmark::State& state) {
    if (photo().empty()) return state.SkipWithError("cannot write the picture");
    std::int64_t peak = 0;
    for (auto _ : state) {
        PeakWatch watch;
        std::FILE* in = std::fopen(photo().c_str(), "rb");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, in);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        JSAMPARRAY rows =
            (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 3, 1);
        while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
        benchmark::DoNotOptimize(rows[0][0]);
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(in);
        peak = std::max(peak, watch.extra());
    }
    reportMemory(state, peak);
}
BENCHMARK(BM_BareJpegDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ConvertImageToMonoBmp(benchmark::State& state, const char* scale) {
    if (photo().empty()) return state.SkipWithError("cannot write the picture");
    std::int64_t peak = 0;
    for (auto _ : state) {
        PeakWatch watch;
        zarvo::ConversionResult r = zarvo::ConvertImageToMonoBmp(photo(), scale);
        if (!r.ok) return state.SkipWithError(r.detail.c_str());
        benchmark::DoNotOptimize(r.bmpFile.data());
        peak = std::max(peak, watch.extra());
    }
    reportMemory(state, peak);
}
BENCHMARK_CAPTURE(BM_ConvertImageToMonoBmp, scale_1_0, "1.0")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ConvertImageToMonoBmp, scale_2_0, "2.0")->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    gPhoto = makePhoto();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gPhoto.empty()) std::filesystem::remove(gPhoto);
    return 0;
}
