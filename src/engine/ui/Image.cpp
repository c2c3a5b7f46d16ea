/*
 * Turns an image component into textured quads, or a triangle fan, for the painter. Draw works out
 * the tint and the fitted rectangle, stops when either leaves nothing to show, then picks a path
 * by type: one quad, nine bordered pieces or a partial fill. Geometry is built in the rectangle's
 * local space, where y runs upwards, while texture v runs downwards, so vertical coordinates are
 * flipped on the way. These methods keep no geometry between calls, so a changed field shows at
 * the next Draw.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/render/Painter.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

// An unknown name is reported as an error instead of falling back to Simple. No value is returned
// after Fail, so the code relies on Fail not coming back; ReadFillMethod does the same.
Image::Type ReadType(FieldReader& f) {
    // "type" names the component in a template, so the image's kind is "imageType".
    const std::string v = f.String("imageType", "Simple");
    if (v == "Simple") return Image::Type::Simple;
    if (v == "Sliced") return Image::Type::Sliced;
    if (v == "Filled") return Image::Type::Filled;
    f.Fail("imageType", "expected Simple, Sliced or Filled");
}

Image::FillMethod ReadFillMethod(FieldReader& f) {
    const std::string v = f.String("fillMethod", "Horizontal");
    if (v == "Horizontal") return Image::FillMethod::Horizontal;
    if (v == "Vertical") return Image::FillMethod::Vertical;
    if (v == "Radial360") return Image::FillMethod::Radial360;
    f.Fail("fillMethod", "expected Horizontal, Vertical or Radial360");
}

// Where a ray from the centre of `r` at `degrees` leaves the rectangle.
Vector2 EdgePoint(const Rect& r, float degrees) {
    const Vector2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    const float dx = std::cos(degrees * Deg2Rad), dy = std::sin(degrees * Deg2Rad);
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    float t = 1e30f;
    // The distance to the nearer pair of sides wins. In a 200 by 100 rectangle at 45 degrees the
    // vertical sides are 141.4 away and the horizontal ones 70.7, so the point lies on the top
    // edge, 50 right of and 50 above the centre. A component near zero is skipped, as the ray runs
    // parallel to those sides.
    if (std::fabs(dx) > 1e-6f) t = std::min(t, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) t = std::min(t, hh / std::fabs(dy));
    return {c.x + dx * t, c.y + dy * t};
}

// Texture coordinates of a local point inside the drawn rectangle.
Vector2 UvAt(const Rect& r, const Rect& uv, Vector2 p) {
    // A side without length maps to fraction 0 instead of dividing by zero.
    const float fx = r.width > 0 ? (p.x - r.x) / r.width : 0;
    const float fy = r.height > 0 ? (p.y - r.y) / r.height : 0;
    return {uv.x + uv.width * fx, uv.y + uv.height * (1 - fy)};  // uv origin is top-left
}

}  // namespace

// Absent keys leave a field at its current value, except imageType and fillMethod, which go back
// to Simple and Horizontal. fillAmount is stored as given; DrawFilled clamps it.
INKBLOOM_REGISTER_COMPONENT(Image, [](Image& c, FieldReader& f) {
    if (f.Has("sprite")) {
        const std::string path = f.String("sprite", "");
        if (!path.empty()) c.SetSprite(path);
    }
    c.color = f.ColorValue("color", c.color);
    c.raycastTarget = f.Bool("raycastTarget", c.raycastTarget);
    c.type = ReadType(f);
    c.fillMethod = ReadFillMethod(f);
    c.fillOrigin = f.Int("fillOrigin", c.fillOrigin);
    c.fillAmount = f.Float("fillAmount", c.fillAmount);
    c.fillClockwise = f.Bool("fillClockwise", c.fillClockwise);
    c.preserveAspect = f.Bool("preserveAspect", c.preserveAspect);
    if (f.Has("border")) {
        const auto b = f.FloatList("border");
        // The order matches the members of Border, so the four numbers can be passed straight
        // through. They are indexed right after this check, which therefore has to end the read on
        // a wrong count.
        if (b.size() != 4) f.Fail("border", "expected [left, bottom, right, top]");
        c.border = {b[0], b[1], b[2], b[3]};
    }
});

void Image::SetSprite(std::string_view path) { sprite = Sprite::Load(path); }

void Image::SetNativeSize() {
    if (!sprite) return;
    if (RectTransform* rt = rectTransform()) {
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite->PixelRect().width);
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite->PixelRect().height);
    }
}

// Fits the sprite's proportions inside the rectangle without growing either side. Sliced images
// are left out because their borders already keep their shape while the middle stretches.
Rect Image::DrawRectangle() const {
    const RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    if (preserveAspect && sprite && type != Type::Sliced && sprite->PixelRect().height > 0 && r.height > 0) {
        // A 100 by 50 sprite has aspect 2. In a 100 by 100 rectangle the height becomes 50, and a
        // pivot.y of 0.5 moves y up by 25, which centres it; a pivot.y of 0 would keep the bottom
        // edge in place.
        const float spriteAspect = sprite->PixelRect().width / sprite->PixelRect().height;
        const float rectAspect = r.width / r.height;
        const Vector2 pivot = rt->Pivot();
        if (spriteAspect > rectAspect) {  // too tall: shrink the height about the pivot
            const float h = r.width / spriteAspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        } else {
            const float w = r.height * spriteAspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        }
    }
    return r;
}

void Image::Draw(UIDrawContext& context) {
    const Color tint = DrawColor(context);
    if (tint.a <= 0) return;
    const Rect r = DrawRectangle();
    if (r.width <= 0 || r.height <= 0) return;
    Texture* texture = sprite ? sprite->GetTexture().get() : nullptr;
    const Rect uv = sprite ? sprite->UVRect() : Rect{0, 0, 1, 1};
    // DrawSliced dereferences the sprite, so a sliced image without one takes the plain quad
    // below.
    if (type == Type::Sliced && sprite) {
        DrawSliced(context, r, tint, texture, uv);
    } else if (type == Type::Filled) {
        DrawFilled(context, r, tint, texture, uv);
    } else {
        Vector2 corners[4];
        LocalToScreen(r, corners);
        context.painter->DrawQuad(corners, tint, texture, uv);
    }
}

// Cuts the rectangle and the picture at four x and four y positions and draws the cells between
// them. Index i of xs belongs to index i of us, and likewise for ys and vs, so both sides must be
// changed together.
void Image::DrawSliced(UIDrawContext& context, const Rect& r, Color tint, Texture* texture, const Rect& uv) {
    const Rect px = sprite->PixelRect();
    float left = border.left, right = border.right, bottom = border.bottom, top = border.top;
    // Borders wider than the rectangle shrink together so the corners still meet.
    if (left + right > r.width && left + right > 0) {
        // With borders of 60 and 60 in a width of 90, k is 0.75 and both become 45. The local
        // copies shrink while the member stays as it is, because the texture cuts below still need
        // the full border.
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        const float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    std::array<float, 4> xs{r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    std::array<float, 4> ys{r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const float uL = px.width > 0 ? border.left / px.width : 0, uR = px.width > 0 ? border.right / px.width : 0;
    const float vB = px.height > 0 ? border.bottom / px.height : 0, vT = px.height > 0 ? border.top / px.height : 0;
    std::array<float, 4> us{uv.x, uv.x + uv.width * uL, uv.x + uv.width * (1 - uR), uv.x + uv.width};
    // Texture v runs downwards: the bottom row of pieces uses the bottom of the picture.
    std::array<float, 4> vs{uv.y + uv.height, uv.y + uv.height * (1 - vB), uv.y + uv.height * vT, uv.y};
    // Borders that meet leave no middle in the picture: stretch one texel there instead.
    if (px.width > 0 && us[2] - us[1] < uv.width / px.width) {
        // One texel is uv.width / px.width wide. For a 20 pixel sprite with borders of 10 and 10
        // both cuts fall at the middle, and they are moved half a texel to either side so the
        // centre column has something to sample.
        const float mid = (us[1] + us[2]) * 0.5f, half = uv.width / px.width * 0.5f;
        us[1] = mid - half;
        us[2] = mid + half;
    }
    if (px.height > 0 && vs[1] - vs[2] < uv.height / px.height) {
        const float mid = (vs[1] + vs[2]) * 0.5f, half = uv.height / px.height * 0.5f;
        vs[1] = mid + half;
        vs[2] = mid - half;
    }
    const Matrix3x4& m = transform()->LocalToWorldMatrix();
    // True when the matrix neither rotates, skews nor mirrors in the plane. Then x and y can be
    // transformed separately, which is what makes rounding the shared cut positions possible.
    const bool upright = m.m[1] == 0 && m.m[4] == 0 && m.m[0] > 0 && m.m[5] > 0;
    if (upright) {
        // Pieces that meet on whole pixels leave no seams between them.
        for (float& x : xs) x = std::round(m.m[0] * x + m.m[3]);
        for (float& y : ys) y = std::round(m.m[5] * y + m.m[7]);
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect piece{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            // Shrunken or zero borders, and rounding, can leave cells without area; they are
            // skipped.
            if (piece.width <= 0 || piece.height <= 0) continue;
            // vs falls as the row rises, so the upper cut, vs[row + 1], is the origin and the
            // height stays positive.
            const Rect pieceUv{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
            Vector2 corners[4];
            // In the upright case xs and ys were already transformed above; sending them through
            // LocalToScreen would apply the matrix twice.
            if (upright) {
                corners[0] = {piece.x, piece.y};
                corners[1] = {piece.x + piece.width, piece.y};
                corners[2] = {piece.x + piece.width, piece.y + piece.height};
                corners[3] = {piece.x, piece.y + piece.height};
            } else {
                LocalToScreen(piece, corners);
            }
            context.painter->DrawQuad(corners, tint, texture, pieceUv);
        }
    }
}

void Image::DrawFilled(UIDrawContext& context, const Rect& r, Color tint, Texture* texture, const Rect& uv) {
    const float amount = Clamp01(fillAmount);
    if (amount <= 0) return;
    // Straight cuts shorten the rectangle and its uv by the same share, so the picture is cropped
    // and not squeezed. A full radial fill also comes here and is drawn as one whole quad.
    if (fillMethod != FillMethod::Radial360 || amount >= 1) {
        Rect part = r;
        Rect partUv = uv;
        if (fillMethod == FillMethod::Horizontal && amount < 1) {
            part.width = r.width * amount;
            partUv.width = uv.width * amount;
            // At amount 0.25 in a width of 200, the part is 50 wide and starts 150 from the left,
            // and its uv starts at three quarters of the picture.
            if (fillOrigin == 1) {  // from the right
                part.x = r.x + r.width - part.width;
                partUv.x = uv.x + uv.width - partUv.width;
            }
        } else if (fillMethod == FillMethod::Vertical && amount < 1) {
            part.height = r.height * amount;
            partUv.height = uv.height * amount;
            if (fillOrigin == 1) {  // from the top: the top of the picture is v = uv.y
                part.y = r.y + r.height - part.height;
            } else {
                partUv.y = uv.y + uv.height - partUv.height;
            }
        }
        Vector2 corners[4];
        LocalToScreen(part, corners);
        context.painter->DrawQuad(corners, tint, texture, partUv);
        return;
    }

    // Radial: a fan from the centre through the rectangle's edge.
    static constexpr float originAngles[4] = {-90, 0, 90, 180};
    // Angles are counterclockwise from the right, so origin 0 starts straight down. Values outside
    // 0 to 3 are clamped to keep the index inside the table.
    const float start = originAngles[std::clamp(fillOrigin, 0, 3)];
    const float sweep = 360.0f * amount * (fillClockwise ? -1.0f : 1.0f);
    const Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    // At most seven are used: the centre, the start, four corners and the end.
    std::array<Vector2, 8> points;
    int count = 0;
    points[count++] = centre;
    points[count++] = EdgePoint(r, start);
    // Corners passed on the way, in the order of the sweep.
    const Vector2 cornerPoints[4] = {{r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}, {r.x, r.y}, {r.x + r.width, r.y}};
    std::array<std::pair<float, Vector2>, 4> passed;
    int passedCount = 0;
    for (const Vector2& corner : cornerPoints) {
        float angle = std::atan2(corner.y - centre.y, corner.x - centre.x) * Rad2Deg;
        float along = fillClockwise ? start - angle : angle - start;  // progress along the sweep
        // The double fmod brings negative differences into 0 to 360. Starting at -90 and going
        // clockwise, the top-left corner at 135 gives -225, which becomes 135.
        along = std::fmod(std::fmod(along, 360.0f) + 360.0f, 360.0f);
        // Half a square filled clockwise from the bottom sweeps 180 degrees: bottom left at 45 and
        // top left at 135 are kept, while top right at 225 and bottom right at 315 are not.
        // Without these corners the fan would cut straight across them.
        if (along > 0 && along < std::fabs(sweep)) passed[passedCount++] = {along, corner};
    }
    // At most four entries: a plain insertion sort (std::sort here trips a false
    // array-bounds warning in GCC 12 at -O3).
    for (int i = 1; i < passedCount; ++i) {
        for (int j = i; j > 0 && passed[j].first < passed[j - 1].first; --j) std::swap(passed[j], passed[j - 1]);
    }
    for (int i = 0; i < passedCount; ++i) points[count++] = passed[i].second;
    points[count++] = EdgePoint(r, start + sweep);

    std::array<Vertex, 8> vertices;
    for (int i = 0; i < count; ++i) vertices[i] = Vertex{LocalToScreen(points[i]), tint, UvAt(r, uv, points[i])};
    std::array<int, 18> indices;
    int indexCount = 0;
    // Neighbouring edge points form a triangle with the centre at index 0. Seven points give five
    // triangles, or 15 indices, which fits the array.
    for (int i = 1; i + 1 < count; ++i) {
        indices[indexCount++] = 0;
        indices[indexCount++] = i;
        indices[indexCount++] = i + 1;
    }
    context.painter->DrawTriangles(std::span<const Vertex>(vertices.data(), static_cast<std::size_t>(count)),
                                   std::span<const int>(indices.data(), static_cast<std::size_t>(indexCount)), texture);
}

}  // namespace Engine
