// The right-to-left layout of a label against ICU's shaping and bidirectional reordering alone,
// on the same 1,000 lines of mixed Arabic (words, Latin words, numbers, colour tags; about half
// of them wider than the label, so they wrap), measured in the same run: rounds that take
// turns between the two, best round of each, so that a change in the machine's load does not
// move the ratio. The last line prints the ratio (goal: at most 3).
#include <benchmark/benchmark.h>
#include <unicode/ubidi.h>
#include <unicode/ushape.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "Engine/Services.h"
#include "Engine/Core/Time.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Text/Utf8.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Text.h"
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicText.h"

namespace {

constexpr int Lines = 1000;

double CpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

struct Line {
    std::string utf8;
    std::u16string utf16;
    bool coloured;
};

// Deterministic lines: 3 to 16 words each, mostly Arabic, with Latin words, numbers and
// bracketed words mixed in, and a coloured span in every fourth line.
std::vector<Line> MakeLines()
{
    const char* arabic[] = {"مرحبا", "بكم", "في", "اللعبة", "تحديث", "الموارد", "جارٍ", "التحميل", "الشبكة",
                            "الخادم", "يرجى", "المحاولة", "لاحقًا", "إعدادات", "اللاعب", "المستوى"};
    const char* other[] = {"Zarn", "v1.2.3", "100MB", "2024", "(جديد)", "[VIP]", "OK"};
    std::vector<Line> lines;
    uint32_t x = 2463534242u;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int i = 0; i < Lines; ++i) {
        int words = 3 + static_cast<int>(next() % 14);
        bool coloured = i % 4 == 0;
        int span = coloured ? static_cast<int>(next() % static_cast<uint32_t>(words)) : -1;
        std::string text;
        for (int w = 0; w < words; ++w) {
            if (w)
                text += ' ';
            if (w == span)
                text += "<color=#ffcc00ff>";
            text += next() % 5 == 0 ? other[next() % std::size(other)] : arabic[next() % std::size(arabic)];
            if (w == span)
                text += "</color>";
        }
        lines.push_back({text, Engine::Text::ToUtf16(text), coloured});
    }
    return lines;
}

// The baseline: shaping and reordering of each line with ICU, nothing else.
struct IcuAlone {
    UBiDi* bidi = ubidi_open();
    std::vector<UChar> shaped, reordered;
    size_t sum = 0;
    ~IcuAlone() { ubidi_close(bidi); }

    void Run(const std::vector<Line>& lines)
    {
        for (const Line& line : lines) {
            const auto n = static_cast<int32_t>(line.utf16.size());
            shaped.resize(line.utf16.size());
            reordered.resize(line.utf16.size());
            UErrorCode e = U_ZERO_ERROR;
            int32_t m = u_shapeArabic(reinterpret_cast<const UChar*>(line.utf16.data()), n, shaped.data(), n,
                                      U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK, &e);
            ubidi_setPara(bidi, shaped.data(), m, UBIDI_RTL, nullptr, &e);
            sum += static_cast<size_t>(ubidi_writeReordered(bidi, reordered.data(), m, UBIDI_DO_MIRRORING, &e));
        }
    }
};

// The layout: a right-aligned label 600 pixels wide in DejaVu Sans at 24 px, under a canvas.
struct Layout {
    ArabicText* arabic = nullptr;
    Engine::UI::Text* label = nullptr;
    size_t sum = 0;

    Layout()
    {
        auto& canvas = Engine::SceneObject::Create("Canvas");
        canvas.AddComponent<Engine::UI::Canvas>();
        auto& object = Engine::SceneObject::Create("Label", &canvas);
        auto& rt = Engine::UI::RectTransform::Of(object);
        rt.setSizeDelta({600, 400});
        label = &object.AddComponent<Engine::UI::Text>();
        label->setFontSize(24);
        arabic = &object.AddComponent<ArabicText>();
    }

    void Run(const std::vector<Line>& lines)
    {
        for (const Line& line : lines) {
            arabic->SetText(line.utf8, line.coloured, true);
            sum += label->text().size();
        }
    }
};

template <class F>
void Best(double& best, F&& run)
{
    const double start = CpuNs();
    run();
    const double ns = CpuNs() - start;
    if (best == 0 || ns < best)
        best = ns;
}

double g_ratio = 0;
int g_wrapped = 0;

void BM_IcuShapingAndBidiAlone(benchmark::State& state)
{
    auto lines = MakeLines();
    IcuAlone icu;
    for (auto _ : state)
        icu.Run(lines);
    benchmark::DoNotOptimize(icu.sum);
    state.counters["ns_per_line"] = benchmark::Counter(static_cast<double>(Lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RightToLeftLayout(benchmark::State& state)
{
    Engine::Services::Restart();
    auto lines = MakeLines();
    Layout layout;
    IcuAlone icu;
    for (auto _ : state)
        layout.Run(lines);
    state.counters["ns_per_line"] = benchmark::Counter(static_cast<double>(Lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    // The ratio, from rounds that take turns.
    double bestLayout = 0, bestIcu = 0;
    for (int round = 0; round < 15; ++round) {
        Best(bestIcu, [&] { icu.Run(lines); });
        Best(bestLayout, [&] { layout.Run(lines); });
    }
    benchmark::DoNotOptimize(icu.sum);
    benchmark::DoNotOptimize(layout.sum);
    g_ratio = bestLayout / bestIcu;
    state.counters["vs_icu"] = g_ratio;
    g_wrapped = 0;
    for (const Line& line : lines) {
        layout.arabic->SetText(line.utf8, line.coloured, true);
        g_wrapped += layout.label->text().find('\n') != std::string::npos;
    }
    Engine::Services::Restart();
}

} // namespace

BENCHMARK(BM_IcuShapingAndBidiAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RightToLeftLayout)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(0.02));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("right-to-left layout of %d lines (%d wrapped): %.2fx ICU shaping and bidi alone (goal: at most 3)\n",
                Lines, g_wrapped, g_ratio);
    return 0;
}
