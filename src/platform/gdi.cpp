// Device contexts, pens and brushes, kept in fixed tables so that drawing
// never allocates. Lines are clipped here, in double precision, to a margin
// around the target, so absurd coordinates neither overflow nor stall the
// raster.
#include "platform/draw_target.h"
#include "platform/win_gdi.h"

#include <cmath>
#include <cstdint>

namespace {

// Turns drawing calls on handles into calls on a DrawTarget, with pens, brushes and device
// contexts held in static tables. CreateTargetDc binds a context to a target; SelectObject,
// SetROP2 and MoveToEx then set the pen, mix mode and position that LineTo draws with, while
// FillRect takes its brush directly. Handles are looked up in the tables on each call, and unknown
// ones make the call fail. The tables have no lock, so calls from several threads must be kept
// apart by the caller.
enum class ObjectKind { Free, Pen, Brush };

struct GdiObject {
    ObjectKind kind;
    COLORREF colour;
    int width;
};

constexpr int MaxGdiObjects = 64;
// Static storage is zeroed and Free is the first enumerator, so every slot starts out free. Pens
// and brushes share these slots.
GdiObject Objects[MaxGdiObjects];

constexpr int MaxDcs = 4;
struct DeviceContext {
    DrawTarget* target;
    int pen; // index into Objects, -1 for the default black pen of width 1
    int mixMode;
    int x;
    int y;
};
// A null target marks a free slot, which is also how the table starts.
DeviceContext Dcs[MaxDcs];

// The added 1 keeps slot 0 from looking like a null handle: slots 0 to 63 become handles 1 to 64.
// An object created later in a freed slot gets the same handle value again.
HGDIOBJ HandleOfObject(int index) {
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(index + 1));
}

int ObjectOfHandle(HGDIOBJ handle) {
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value < 1 || value > MaxGdiObjects || Objects[value - 1].kind == ObjectKind::Free) {
        return -1;
    }
    return static_cast<int>(value - 1);
}

// The handle is only compared with the addresses of the table's entries and not followed, so a
// null, foreign or released handle gives nullptr.
DeviceContext* ContextOf(HDC dc) {
    for (auto& context : Dcs) {
        if (reinterpret_cast<HDC>(&context) == dc && context.target != nullptr) {
            return &context;
        }
    }
    return nullptr;
}

HGDIOBJ CreateObject(ObjectKind kind, COLORREF colour, int width) {
    for (int i = 0; i < MaxGdiObjects; ++i) {
        if (Objects[i].kind == ObjectKind::Free) {
            Objects[i] = GdiObject{kind, colour, width};
            return HandleOfObject(i);
        }
    }
    return nullptr;
}

int CountObjects(ObjectKind kind) {
    int count = 0;
    for (const auto& object : Objects) {
        count += object.kind == kind ? 1 : 0;
    }
    return count;
}

// Liang-Barsky clipping of the segment to the rectangle [lo, hi] on both
// axes; false when nothing of it lies inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double loX, double loY, double hiX,
                 double hiY) {
    // t runs from 0 at the start of the segment to 1 at its end; t0 and t1 bound the part still
    // kept.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    // The distance from the start point to each edge, negative when the start lies outside that
    // edge.
    const double q[4] = {x0 - loX, hiX - x0, y0 - loY, hiY - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge and never crosses it, so it is either wholly
        // outside or not limited by it. This also avoids a division by zero.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge, which can only raise t0; a
        // positive one means it leaves, which can only lower t1. From x = -100 to 100 with loX =
        // -5, t is -95 / -200 = 0.475, and the new start is -100 + 0.475 * 200 = -5.
        if (p[i] < 0.0) {
            t0 = t > t0 ? t : t0;
        } else {
            t1 = t < t1 ? t : t1;
        }
    }
    if (t0 > t1) {
        return false;
    }
    // Both new ends are computed from the old start, so it is copied before x0 and y0 change.
    const double startX = x0;
    const double startY = y0;
    x0 = startX + t0 * dx;
    y0 = startY + t0 * dy;
    x1 = startX + t1 * dx;
    y1 = startY + t1 * dy;
    return true;
}

} // namespace

HDC CreateTargetDc(DrawTarget* target) {
    for (auto& context : Dcs) {
        if (context.target == nullptr) {
            context = DeviceContext{target, -1, R2_COPYPEN, 0, 0};
            return reinterpret_cast<HDC>(&context);
        }
    }
    return nullptr;
}

void ReleaseTargetDc(HDC dc) {
    // Only the binding is cleared; the target itself is not deleted here.
    if (DeviceContext* context = ContextOf(dc)) {
        context->target = nullptr;
    }
}

int LivePenCount() {
    return CountObjects(ObjectKind::Pen);
}
int LiveBrushCount() {
    return CountObjects(ObjectKind::Brush);
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID) {
        return nullptr;
    }
    return CreateObject(ObjectKind::Pen, colour, width);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return CreateObject(ObjectKind::Brush, colour, 0);
}

// Accepts pens only. The default pen has no handle, so nullptr is returned both on failure and
// when the default pen was the previous one; selecting that result again does not bring the
// default back.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* context = ContextOf(dc);
    const int index = ObjectOfHandle(object);
    if (context == nullptr || index < 0 || Objects[index].kind != ObjectKind::Pen) {
        return nullptr;
    }
    const int previous = context->pen;
    context->pen = index;
    return previous >= 0 ? HandleOfObject(previous) : nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    const int index = ObjectOfHandle(object);
    if (index < 0) {
        return FALSE;
    }
    // A context that still holds the pen falls back to the default pen.
    for (auto& context : Dcs) {
        // The freed slot may be given to another object, whose colour and width this context would
        // otherwise draw with.
        if (context.pen == index) {
            context.pen = -1;
        }
    }
    Objects[index].kind = ObjectKind::Free;
    return TRUE;
}

int SetROP2(HDC dc, int mode) {
    DeviceContext* context = ContextOf(dc);
    if (context == nullptr || (mode != R2_COPYPEN && mode != R2_MASKPEN)) {
        return 0;
    }
    const int previous = context->mixMode;
    context->mixMode = mode;
    return previous;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = ContextOf(dc);
    const int index = ObjectOfHandle(brush);
    if (context == nullptr || rect == nullptr || index < 0 ||
        Objects[index].kind != ObjectKind::Brush) {
        return 0;
    }
    const LONG width = context->target->Width();
    const LONG height = context->target->Height();
    const LONG left = rect->left < 0 ? 0 : rect->left;
    const LONG top = rect->top < 0 ? 0 : rect->top;
    const LONG right = rect->right > width ? width : rect->right;
    const LONG bottom = rect->bottom > height ? height : rect->bottom;
    // An empty, reversed or wholly outside rectangle draws nothing but still counts as success.
    if (left < right && top < bottom) {
        context->target->Fill(left, top, right, bottom, Objects[index].colour);
    }
    return 1;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* context = ContextOf(dc);
    if (context == nullptr) {
        return FALSE;
    }
    if (previous != nullptr) {
        *previous = POINT{context->x, context->y};
    }
    context->x = x;
    context->y = y;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DeviceContext* context = ContextOf(dc);
    if (context == nullptr) {
        return FALSE;
    }
    COLORREF colour = 0;
    int width = 1;
    if (context->pen >= 0) {
        colour = Objects[context->pen].colour;
        width = Objects[context->pen].width;
    }
    const int fromX = context->x;
    const int fromY = context->y;
    // The position moves before any clipping, so a segment that lies outside the target still
    // leaves the right start for the next one.
    context->x = x;
    context->y = y;
    const int targetWidth = context->target->Width();
    const int targetHeight = context->target->Height();
    // Both ends inside the target: nothing to clip (the usual case).
    if (fromX >= 0 && fromY >= 0 && x >= 0 && y >= 0 && fromX <= targetWidth && x <= targetWidth &&
        fromY <= targetHeight && y <= targetHeight) {
        context->target->Line(fromX, fromY, x, y, colour, width, context->mixMode);
        return TRUE;
    }
    // As doubles, the differences taken in ClipSegment cannot overflow, even between opposite ends
    // of the int range.
    double x0 = fromX;
    double y0 = fromY;
    double x1 = x;
    double y1 = y;
    // The cut ends lie beyond the visible area by more than the pen's width, so they do not show
    // at the border. With width 3 the margin is 7, and on a target 320 wide x stays within -7 to
    // 327.
    const double margin = 4.0 + width;
    if (!ClipSegment(x0, y0, x1, y1, -margin, -margin, targetWidth + margin,
                     targetHeight + margin)) {
        return TRUE;
    }
    context->target->Line(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                          static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)),
                          colour, width, context->mixMode);
    return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT /*options*/, const RECT* /*clip*/, const wchar_t* text,
                 UINT length, const int* /*spacing*/) {
    DeviceContext* context = ContextOf(dc);
    if (context == nullptr || text == nullptr) {
        return FALSE;
    }
    // Text starting far to the left or above cannot reach the target; such
    // coordinates never go to the raster, whose text layout has narrower
    // limits than the 32-bit range.
    constexpr int farOff = 1 << 16;
    // Text that starts slightly left of or above the target is still passed on, since part of it
    // may be visible. Skipped text, like text of length 0, still returns TRUE.
    if (length > 0 && x < context->target->Width() && y < context->target->Height() &&
        x > -farOff && y > -farOff) {
        context->target->Text(x, y, text, static_cast<int>(length));
    }
    return TRUE;
}
