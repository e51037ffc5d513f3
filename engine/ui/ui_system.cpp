/*
 * Lays out and draws the canvases before rendering, and uses the hits recorded on the way to route
 * pointer input to components. An event goes from the input state to a raycast over those hits,
 * then up the tree to the nearest enabled component that handles it. A press fixes the receivers
 * for its pointer until release. Running a handler marks the layout stale, and the next raycast
 * then lays out again, without drawing, before it searches. Positions inside are pixels from the
 * bottom-left, so input positions are flipped on the way in.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/input/input_system.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/group.h"
#include "engine/ui/mask.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A negative width stands for no clip and lets every point through; otherwise the edges count as
// inside.
bool InClip(const glm::ivec4& clip, glm::vec2 p) {
    return clip.z < 0 || (p.x >= static_cast<float>(clip.x) && p.x <= static_cast<float>(clip.x + clip.z) &&
                          p.y >= static_cast<float>(clip.y) && p.y <= static_cast<float>(clip.y + clip.w));
}

}  // namespace

// Walks the canvases' trees: places rectangles, runs the parts' layout hooks, draws graphics and
// records what the pointer can hit, in drawing order.
class UiLayouter {
public:
    struct Hit {
        Ref<Graphic> graphic;  // a handle: hits outlive the frame they were laid out in
        glm::ivec4 clip;
        bool blocks;
    };

    std::vector<Hit> hits;
    std::vector<Canvas*> canvases;
    float firstScale = 0.0f;

    // Repeats the pass while a part asks for it, up to the limit. Rewinding to the mark drops what
    // the previous pass drew, so nothing is drawn twice.
    void Run(glm::vec2 screen, DrawList* list) {
        const DrawList::Mark start = list ? list->Here() : DrawList::Mark{};
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            _again = false;
            if (list && pass > 0) {
                list->Rewind(start);
            }
            RunPass(screen, list);
            if (!_again) {
                break;
            }
        }
    }

private:
    // A part asking for more than this in one frame is settling over frames instead.
    static constexpr int kMaxPasses = 3;

    void RunPass(glm::vec2 screen, DrawList* list) {
        hits.clear();
        _draw.list = list;
        if (list) {
            FontAtlas& atlas = FontAtlas::Get();
            _draw.white = atlas.AtlasTexture().get();
            _draw.whiteUv = atlas.WhiteUv();
        }
        Canvas::Enabled(canvases);
        firstScale = 0.0f;
        for (Canvas* canvas : canvases) {
            Node& node = canvas->GetNode();
            if (node.Parent() && node.Parent()->GetComponentInParent<Canvas>()) {
                continue;  // nested: laid out as a rectangle of its outer canvas
            }
            if (!node.ActiveInTree()) {
                continue;
            }
            const float scale = canvas->ScaleFor(screen);
            if (firstScale == 0.0f) {
                firstScale = scale;
            }
            UiContext root;
            root.rect.toScreen = glm::mat4(glm::vec4(scale, 0, 0, 0), glm::vec4(0, scale, 0, 0), glm::vec4(0, 0, 1, 0),
                                           glm::vec4(0, 0, 0, 1));
            // At scale 0.5 a screen 1080 pixels wide is 2160 units. With the pivot at 0, local (0,
            // 0) is the bottom-left corner of the screen.
            root.rect.size = screen / scale;
            root.rect.pivot = glm::vec2(0.0f);
            root.rect.uiScale = scale;
            root.rect.valid = true;
            Visit(node, root, true);
        }
    }

private:
    void Visit(Node& node, const UiContext& parent, bool isRoot) {
        // The parts list is one stack shared by the recursion: this node's parts start here,
        // children push theirs above, and each visit cuts the list back to its own start.
        const std::size_t base = _parts.size();
        UiRect* rect = nullptr;
        bool hasMask = false;
        bool showGraphic = true;
        for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
            Component& c = node.ComponentAt(i);
            if (c.Family() != UiPart::kFamily || !c.IsAlive() || !c.Enabled()) {
                continue;
            }
            auto* part = static_cast<UiPart*>(&c);
            _parts.push_back(part);
            if (part->PartKind() == UiPart::Kind::Rect && !rect) {
                rect = static_cast<UiRect*>(part);
            } else if (part->PartKind() == UiPart::Kind::Mask) {
                hasMask = true;
                showGraphic = static_cast<Mask*>(part)->ShowGraphic();
            }
        }
        // Index loops: a hook may not add components, but the parts vector grows in children.
        for (std::size_t i = base; i < _parts.size(); ++i) {
            // Runs before the rectangle is placed, so sizes and anchors set here count in this
            // pass.
            _parts[i]->PreLayout(parent);
        }

        // Children inherit by copying: changes to this copy reach the node's own parts and its
        // descendants but not its siblings.
        UiContext ctx = parent;
        if (isRoot) {
            if (rect) {
                rect->_state = ctx.rect;
            }
        } else if (rect) {
            Place(node, *rect, parent.rect, ctx.rect);
        } else {
            // Size and pivot stay those of the parent; only the node's own transform is applied.
            ctx.rect.toScreen = parent.rect.toScreen * node.LocalMatrix();
        }
        for (std::size_t i = base; i < _parts.size(); ++i) {
            if (_parts[i]->PartKind() == UiPart::Kind::Group) {
                const auto* g = static_cast<const Group*>(_parts[i]);
                // Nested groups multiply, so 0.5 within 0.5 shows at 0.25, while a single false
                // switches interaction off for the whole subtree.
                ctx.alpha *= g->Alpha();
                ctx.interactable = ctx.interactable && g->Interactable();
                ctx.blocksRaycasts = ctx.blocksRaycasts && g->BlocksRaycasts();
            }
        }
        for (std::size_t i = base; i < _parts.size(); ++i) {
            _parts[i]->PostLayout(ctx);
        }
        // Inside a mask, what lies wholly outside it is neither drawn nor hit (long lists).
        bool visible = ctx.clip.z != 0 && ctx.clip.w != 0;
        // Only a real clip needs the overlap test: bounds {0, 0, 50, 50} against clip {60, 0, 40,
        // 100} meet in width 0, so the graphics are skipped. The children are still visited, since
        // they may lie elsewhere.
        if (visible && ctx.clip.z > 0) {
            const glm::ivec4 seen = IntersectClip(ctx.clip, ClipBounds(ctx.rect));
            visible = seen.z > 0 && seen.w > 0;
        }
        for (std::size_t i = base; i < _parts.size(); ++i) {
            if (_parts[i]->PartKind() != UiPart::Kind::Graphic) {
                continue;
            }
            auto* g = static_cast<Graphic*>(_parts[i]);
            g->_state = ctx.rect;
            if (!visible || (hasMask && !showGraphic)) {
                continue;
            }
            // Without a list, or at zero alpha, nothing is filled, yet the hit is still recorded:
            // a layout-only pass must leave the same targets as a drawing one.
            if (_draw.list && ctx.alpha > 0.0f) {
                g->Fill(_draw, ctx);
            }
            hits.push_back({g, ctx.clip, ctx.blocksRaycasts});
        }
        if (hasMask) {
            // Narrowed only now, after the node's own graphics: a mask limits its children, not
            // itself.
            ctx.clip = IntersectClip(ctx.clip, ClipBounds(ctx.rect));
        }
        for (std::size_t i = 0; i < node.ChildCount(); ++i) {
            Node& child = node.Child(i);
            if (child.ActiveSelf() && !child.IsDestroying()) {
                Visit(child, ctx, false);
            }
        }
        for (std::size_t i = base; i < _parts.size(); ++i) {
            // The hook stands first in the expression so that it runs for each part even when an
            // earlier one has already asked for another pass.
            _again = _parts[i]->AfterChildren(ctx) || _again;
        }
        _parts.resize(base);
    }

    // Finds the pivot's place in the parent, moves the node there and derives size and matrix. A
    // node position that differs from the last one written here is taken as an outside move and
    // turned back into an anchored position, replacing any set meanwhile.
    static void Place(Node& node, UiRect& r, const RectState& parent, RectState& out) {
        const glm::vec2 parentMin = parent.LocalMin();
        const glm::vec2 aMin = parentMin + r._anchorMin * parent.size;
        const glm::vec2 aMax = parentMin + r._anchorMax * parent.size;
        // The pivot picks a point along the anchors' span: from 200 to 800 with pivot 0.25 gives
        // 350.
        const glm::vec2 reference = aMin + (aMax - aMin) * r._pivot;
        // Someone moved the node (a slide, a reparent that kept its place): its place wins.
        const glm::vec3 local = node.LocalPosition();
        if (r._placed && (local.x != r._written.x || local.y != r._written.y || r._writtenParent != node.Parent())) {
            r._anchoredPosition = glm::vec2(local) - reference;
        }
        const glm::vec2 pos = reference + r._anchoredPosition;
        node.SetLocalPosition({pos.x, pos.y, local.z});
        r._written = pos;
        r._writtenParent = node.Parent();
        r._placed = true;

        // Span plus delta, held at zero: a span of 600 with a delta of -24 gives 576, with -700
        // gives 0.
        out.size = glm::max(aMax - aMin + r._sizeDelta, glm::vec2(0.0f));
        out.pivot = r._pivot;
        out.uiScale = parent.uiScale;
        out.toScreen = parent.toScreen * node.LocalMatrix();
        out.valid = true;
        r._state = out;
    }

    DrawContext _draw;
    std::vector<UiPart*> _parts;
    bool _again = false;
};

struct UiSystem::Impl {
    // One pressed pointer, from down to up. Receivers are held as handles, so one destroyed in the
    // middle of the gesture is found missing instead of being called.
    struct Track {
        int id = 0;
        glm::vec2 press{0.0f};
        glm::vec2 last{0.0f};
        glm::vec2 lastDrag{0.0f};
        float scale = 1.0f;
        Ref<Component> down;
        Ref<Component> up;
        Ref<Component> click;
        Ref<Component> drag;
        bool dragging = false;
    };

    UiLayouter layouter;
    std::vector<Track> tracks;
    // True before the first layout and after a handler ran (it may have changed the tree). Pointer
    // events otherwise hit what the last frame drew, which is what the player saw.
    bool stale = true;

    void Layout(DrawList* list) {
        const glm::vec2 screen(Screen::Size());
        layouter.Run(screen, list);
        stale = false;
        if (App* app = App::TryCurrent()) {
            if (InputSystem* input = app->GetSubsystem<InputSystem>()) {
                const float scale =
                    layouter.firstScale > 0.0f ? layouter.firstScale : UiScaleFor(screen, {1080.0f, 1920.0f}, 0.5f);
                input->State().SetScreen(screen, scale);
            }
        }
    }

    Graphic* Raycast(glm::vec2 p) {
        if (stale) {
            Layout(nullptr);
        }
        // Searched backwards, as what was drawn last lies on top.
        for (auto it = layouter.hits.rbegin(); it != layouter.hits.rend(); ++it) {
            Graphic* g = it->graphic.Get();
            // Graphics may have been destroyed or disabled since the layout, so each is checked
            // again. One that doesn't block lets the search go on to what lies beneath.
            if (!g || !it->blocks || !g->RaycastTarget() || !g->IsActiveAndEnabled() || !InClip(it->clip, p)) {
                continue;
            }
            if (g->State().Contains(p)) {
                return g;
            }
        }
        return nullptr;
    }

    // Climbs from the hit graphic's node to the root and returns the nearest active component
    // implementing H. Each event type is searched separately, so a button can take the click while
    // the list around it takes the drag.
    template <typename H>
    static Component* Handler(Graphic* hit) {
        if (!hit) {
            return nullptr;
        }
        for (Node* n = &hit->GetNode(); n; n = n->Parent()) {
            for (std::size_t i = 0; i < n->ComponentCount(); ++i) {
                Component& c = n->ComponentAt(i);
                if (c.IsActiveAndEnabled() && dynamic_cast<H*>(&c)) {
                    return &c;
                }
            }
        }
        return nullptr;
    }

    // Calls the target if it is still there, active and implements H, and otherwise does nothing,
    // so callers need no checks. A drag receiver without begin or end handlers is simply passed
    // over.
    template <typename H, typename F>
    void Send(const Ref<Component>& target, std::string_view name, F&& call) {
        Component* c = target.Get();
        if (!c || !c->IsActiveAndEnabled()) {
            return;
        }
        H* handler = dynamic_cast<H*>(c);
        if (!handler) {
            return;
        }
        stale = true;
        App::Guarded(*c, name, [&] { call(*handler); });
    }

    Track* Find(int id) {
        for (Track& t : tracks) {
            if (t.id == id) {
                return &t;
            }
        }
        return nullptr;
    }

    void Dispatch(const PointerEvent& e, float threshold, float slop) {
        const glm::vec2 screen(Screen::Size());
        const glm::vec2 pos{e.pixels.x, screen.y - e.pixels.y};
        Track* t = Find(e.pointerId);
        PointerData data;
        data.pointerId = e.pointerId;
        data.position = pos;
        switch (e.phase) {
        case PointerPhase::Down: {
            if (t) {
                return;  // a second down without an up; input filters these, injected ones may not
            }
            Graphic* hit = Raycast(pos);
            Track track;
            track.id = e.pointerId;
            track.press = track.last = track.lastDrag = pos;
            track.scale = hit ? hit->State().uiScale : layouter.firstScale;
            track.down = Handler<PointerDownHandler>(hit);
            track.up = Handler<PointerUpHandler>(hit);
            track.click = Handler<PointerClickHandler>(hit);
            track.drag = Handler<DragHandler>(hit);
            // Stored before the handler runs, so events the handler dispatches itself find this
            // pointer already down.
            tracks.push_back(track);
            data.pressPosition = pos;
            data.uiScale = track.scale;
            data.hit = hit;
            Send<PointerDownHandler>(track.down, "OnPointerDown", [&](PointerDownHandler& h) { h.OnPointerDown(data); });
            break;
        }
        case PointerPhase::Move: {
            if (!t || pos == t->last) {
                return;
            }
            data.pressPosition = t->press;
            data.uiScale = t->scale;
            data.delta = pos - t->last;
            t->last = pos;
            if (!t->drag) {
                return;
            }
            // Copied because a handler that dispatches events may grow or shrink the list and
            // leave t dangling.
            const Ref<Component> drag = t->drag;
            // Measured from the press, not the last move, so slow movement also adds up to a drag.
            if (!t->dragging && glm::length(pos - t->press) > threshold) {
                t->dragging = true;
                data.hit = Raycast(pos);
                data.dragging = true;
                Send<BeginDragHandler>(drag, "OnBeginDrag", [&](BeginDragHandler& h) { h.OnBeginDrag(data); });
            }
            t = Find(e.pointerId);  // handlers may have sent events of their own
            if (t && t->dragging) {
                data.hit = Raycast(pos);
                data.dragging = true;
                // Movement before the drag began is delivered with its first step, so a swipe's
                // steps add up to the whole gesture.
                data.delta = pos - t->lastDrag;
                // With a threshold of 10 and moves to 6 and then 14, the first step delivers 14,
                // the next only what follows.
                t->lastDrag = pos;
                Send<DragHandler>(drag, "OnDrag", [&](DragHandler& h) { h.OnDrag(data); });
            }
            break;
        }
        case PointerPhase::Up: {
            if (!t) {
                return;
            }
            // Copied and removed before the handlers run, so a new down for this pointer sent from
            // one of them starts a fresh track.
            const Track track = *t;
            std::erase_if(tracks, [&](const Track& x) { return x.id == e.pointerId; });
            Graphic* hit = Raycast(pos);
            data.pressPosition = track.press;
            data.uiScale = track.scale;
            data.delta = pos - track.last;
            data.hit = hit;
            data.dragging = track.dragging;
            Send<PointerUpHandler>(track.up, "OnPointerUp", [&](PointerUpHandler& h) { h.OnPointerUp(data); });
            // A click needs the release over what was pressed, and no other element taking the
            // gesture as a drag (a list scrolled under a button) further than a wobble.
            const bool otherDragged =
                track.dragging && track.drag.Get() != track.click.Get() && glm::length(pos - track.press) > slop;
            // Cast again because the release handler may have changed the tree.
            if (track.click && !otherDragged && Handler<PointerClickHandler>(Raycast(pos)) == track.click.Get()) {
                Send<PointerClickHandler>(track.click, "OnPointerClick",
                                          [&](PointerClickHandler& h) { h.OnPointerClick(data); });
            }
            // A drag that never passed the threshold has no end to report.
            if (track.dragging) {
                Send<EndDragHandler>(track.drag, "OnEndDrag", [&](EndDragHandler& h) { h.OnEndDrag(data); });
            }
            break;
        }
        }
    }

    // A wheel turn has no press behind it, so the receiver is looked up each time. The delta
    // carries wheel steps in y, not pixels.
    void Wheel(float steps, glm::vec2 pixelsTopLeft) {
        const glm::vec2 screen(Screen::Size());
        const glm::vec2 pos{pixelsTopLeft.x, screen.y - pixelsTopLeft.y};
        Graphic* hit = Raycast(pos);
        const Ref<Component> target = Handler<ScrollHandler>(hit);
        PointerData data;
        data.position = data.pressPosition = pos;
        data.delta = {0.0f, steps};
        data.uiScale = hit ? hit->State().uiScale : layouter.firstScale;
        data.hit = hit;
        Send<ScrollHandler>(target, "OnScroll", [&](ScrollHandler& h) { h.OnScroll(data); });
    }
};

UiSystem::UiSystem() : _impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as destroying the unique pointer requires.
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Current() {
    App* app = App::TryCurrent();
    return app ? app->GetSubsystem<UiSystem>() : nullptr;
}

void UiSystem::PollEvents(App& app) {
    InputSystem* input = app.GetSubsystem<InputSystem>();
    if (!input) {
        return;
    }
    const InputState& state = input->State();
    if (state.FrameId() == _inputFrame) {
        return;  // installed before the input system: these events were routed last frame
    }
    _inputFrame = state.FrameId();
    for (const PointerEvent& e : state.Events()) {
        _impl->Dispatch(e, _dragThreshold, _clickSlop);
    }
    if (state.Wheel() != 0.0f) {
        _impl->Wheel(state.Wheel(), state.PointerPixels());
    }
}

// Without a renderer the layout still runs, so rectangles and hits stay current for input.
void UiSystem::PreRender(App& /*app*/) {
    if (Renderer* renderer = Screen::CurrentRenderer()) {
        DrawList& list = renderer->UiDrawList();
        list.Clear();
        Draw(list);
    } else {
        Layout();
    }
}

void UiSystem::Layout() { _impl->Layout(nullptr); }

void UiSystem::Draw(DrawList& list) { _impl->Layout(&list); }

void UiSystem::Dispatch(const PointerEvent& event) { _impl->Dispatch(event, _dragThreshold, _clickSlop); }

Graphic* UiSystem::Raycast(glm::vec2 pixels) { return _impl->Raycast(pixels); }

bool UiSystem::IsOverUi(glm::vec2 inputPixels) {
    // At a screen height of 1920, input y 100 becomes 1820.
    return Raycast({inputPixels.x, static_cast<float>(Screen::Size().y) - inputPixels.y}) != nullptr;
}

// True only once the pointer has passed the drag threshold, not from the press.
bool UiSystem::IsDragging(int pointerId) const {
    const auto& tracks = _impl->tracks;
    return std::any_of(tracks.begin(), tracks.end(), [&](const Impl::Track& t) { return t.id == pointerId && t.dragging; });
}

}  // namespace engine
