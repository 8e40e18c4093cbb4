/*
 * Moves a transform's local position along a line of points as a tween, and offers it as a
 * component read from JSON. DOLocalPath builds the core, works out the duration and hands it to
 * Tweens::Add; from then on the tween module drives Apply with eased progress.
 */
#include "Engine/Tween/TweenPath.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string_view>

#include "Engine/Json/FieldJson.h"
#include "Engine/Json/MathJson.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine {
namespace {

struct PathCore final : TweenDetail::Core {
    Transform* transform = nullptr;
    std::vector<Vector3> points; // the start, then the waypoints
    std::vector<float> reach;    // the length along the path up to each point

    void Measure()
    {
        // reach matches points one for one and never falls, which the search in Apply relies on.
        reach.assign(points.size(), 0);
        for (size_t i = 1; i < points.size(); ++i)
            reach[i] = reach[i - 1] + Vector3::Distance(points[i - 1], points[i]);
    }
    float Length() const { return reach.empty() ? 0 : reach.back(); }

    void Apply(float eased) override
    {
        if (points.empty())
            return;
        // Points at 0, 3 and 7 on a line give reach 0, 3, 7; eased 0.5 makes at 3.5, which picks i
        // = 2 and f = 0.125. An ease beyond 0..1 runs on past the end segments.
        float at = eased * Length();
        size_t i = 1;
        while (i + 1 < points.size() && reach[i] < at)
            ++i;
        // A lone point has no segment, and a segment of no length would divide by zero below.
        if (i >= points.size() || reach[i] <= reach[i - 1]) {
            transform->localPosition = at <= 0 ? points.front() : points.back();
            return;
        }
        float f = (at - reach[i - 1]) / (reach[i] - reach[i - 1]);
        transform->localPosition = TweenDetail::Lerp(points[i - 1], points[i], f);
    }
    void Reverse() override
    {
        std::reverse(points.begin(), points.end());
        Measure();
        if (!points.empty())
            transform->localPosition = points.front();
    }
    void Increment() override
    {
        if (points.empty())
            return;
        // Shifting all points alike keeps their distances, so reach still holds: 0, 3, 7 becomes
        // 7, 10, 14.
        Vector3 distance = points.back() - points.front();
        for (auto& p : points)
            p = p + distance;
    }
};

} // namespace

Tween DOLocalPath(Transform& t, std::vector<Vector3> waypoints, float durationOrSpeed, bool speedBased)
{
    auto core = std::make_shared<PathCore>();
    core->transform = &t;
    core->points.push_back(t.localPosition);
    core->points.insert(core->points.end(), waypoints.begin(), waypoints.end());
    core->Measure();
    core->ease = Ease::Linear;
    // Length is tested before speed, so a path of no length ends even at speed 0. A length of 7 at
    // speed 2 lasts 3.5 seconds; an infinite duration keeps progress at 0.
    if (!speedBased)
        core->duration = durationOrSpeed;
    else if (core->Length() <= 0)
        core->duration = 0;
    else
        core->duration = durationOrSpeed > 0 ? core->Length() / durationOrSpeed : std::numeric_limits<float>::infinity();
    core->targetKey = &t;
    core->target = t.Life();
    core->property = TweenProperty::Position;
    return Tweens::Add(std::move(core));
}

Tween TweenPath::tween()
{
    // The flag, not the handle, records the making, so a finished path is not started again.
    if (!made_) {
        made_ = true;
        tween_ = DOLocalPath(transform(), waypoints, duration, isSpeedBased).SetLoops(loops, loopType).SetEase(easeType);
    }
    return tween_;
}

void TweenPath::Start()
{
    Tween t = tween();
    // With autoPlay nothing is called, so a Pause made before Start still holds.
    if (!autoPlay)
        t.Pause();
}

namespace {

[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register<TweenPath>("TweenPath", [](TweenPath& p, const nlohmann::json& f) {
        const std::string where = "TweenPath";
        Json::ReadField(f, "waypoints", p.waypoints, where);
        Json::ReadField(f, "duration", p.duration, where);
        Json::ReadField(f, "isSpeedBased", p.isSpeedBased, where);
        Json::ReadField(f, "loops", p.loops, where);
        Json::ReadEnum(f, "loopType", p.loopType,
                             std::array<std::string_view, 3>{"Restart", "Yoyo", "Incremental"}, where);
        Json::ReadField(f, "autoPlay", p.autoPlay, where);
    });
    return true;
}();

} // namespace

} // namespace Engine
