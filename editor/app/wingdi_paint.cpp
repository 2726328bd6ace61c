/*
 * Renders one 2D view into a QImage with QPainter and copies the result to the view's widget.
 * WINGDI_PaintView finds the view's record, and WINGDI_RenderView clears the picture, finds the
 * highlighted face's slot, collects the faces in view into a Paint record, and layers them by edit
 * mode: some faces go under the grid and the rest over it. Creation outlines, vertex squares,
 * things, edge lengths, the caption and the selection box follow, each drawn over the one before.
 * Pens, brushes and fonts live in the file-scope gdi. The grid writes pixels straight into the
 * picture, so the painter must draw into an RGB32 QImage.
 */
#include "editor/app/wingdi_paint.h"

#include "editor/app/wingdi_views.h"
#include "editor/model/editor_services.h"
#include "editor/model/map.h"
#include "editor/model/map_object.h"
#include "editor/model/object.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The pens, brushes and fonts of the views (a thin pen is one pixel wide).
struct GdiObjects {
    // A pen width of 0 is Qt's cosmetic pen, one pixel wide under any transform.
    QPen thinWhite{QColor(255, 255, 255), 0};
    QPen thinGrey{QColor(96, 96, 96), 0};
    QPen green = Wide(0, 255, 0);
    QPen red = Wide(255, 0, 0);
    QPen yellow = Wide(255, 255, 0);
    QPen orange = Wide(255, 128, 0);
    QPen cyan = Wide(0, 255, 255);
    QPen magentaA = Wide(255, 0, 255);
    QPen magentaB = Wide(255, 0, 255);
    QPen thinCyan{QColor(0, 255, 255), 0};
    QPen thinMagenta{QColor(255, 0, 255), 0};
    QPen thinGreenA{QColor(0, 255, 0), 0};
    QPen thinYellow{QColor(255, 255, 0), 0};
    QPen dotGrid{QColor(64, 64, 64), 0, Qt::DotLine};
    QPen dotGrid64{QColor(96, 96, 144), 0, Qt::DotLine};
    QPen dotAxis{QColor(192, 192, 192), 0, Qt::DotLine};
    QPen dotWhite{QColor(255, 255, 255), 0, Qt::DotLine};
    QPen black{QColor(0, 0, 0), 0}; // the default pen
    QBrush greenBrush{QColor(0, 255, 0)};
    QBrush redBrush{QColor(255, 0, 0)};
    QBrush yellowBrushA{QColor(255, 255, 0)};
    QBrush orangeBrush{QColor(255, 128, 0)};
    QBrush cyanBrush{QColor(0, 255, 255)};
    QBrush magentaBrushA{QColor(255, 0, 255)};
    QBrush yellowBrushB{QColor(255, 255, 0)};
    QBrush magentaBrushB{QColor(255, 0, 255)};
    QFont caption;
    QFont label;

    GdiObjects()
    {
        caption.setFamily("Arial");
        caption.setPixelSize(20);
        caption.setWeight(QFont::Bold);
        label.setFamily("Arial");
        label.setPixelSize(12);
        label.setWeight(QFont::Normal);
    }

    // Wide pens are two pixels wide with round caps and joins.
    static QPen Wide(int r, int g, int b) { return QPen(QColor(r, g, b), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }
};

// Null until WINGDI_CreateGDIObjects or the first WINGDI_RenderView runs, and null again after
// WINGDI_DestroyGDIObjects.
std::unique_ptr<GdiObjects> gdi;

// One paint: the view, its picture, and the lists the paint rebuilds.
struct Paint {
    QPainter& painter;
    const ViewRecord& view;
    // The view's client size, which can be 0 even when the picture was given at least one pixel.
    int width, height;
    // Slots of unhidden faces whose bounding box overlaps the view, in slot order; isVisible has
    // one entry per face slot, set to 1 for these.
    std::vector<size_t> visible;
    std::vector<uint8_t> isVisible;
    // Turns false once more than one unhidden face is selected anywhere on the map.
    bool edgeLengths;
    int32_t highlightedFace; // slot of the highlighted face, -1 none
};

constexpr uint32_t wingdi_MAX_DRAWN_VERTICES = 128;

QPoint wingdi_Screen(const ViewRecord& view, int32_t x, int32_t y, int32_t z)
{
    // The horizontal axis is z in the side view and x otherwise; the vertical axis is z in the top
    // view and y otherwise. The point (10, 20, 30) thus maps from (10, 30) in the top view, (10,
    // 20) in front and (30, 20) from the side.
    const int32_t h = view.kind == VIEW_SIDE ? z : x;
    const int32_t v = view.kind == VIEW_TOP ? z : y;
    return QPoint(WINGDI_WorldToScreenH(view, h), WINGDI_WorldToScreenV(view, v));
}

QPoint wingdi_Screen(const ViewRecord& view, const EditorVertex& vertex)
{
    return wingdi_Screen(view, vertex.x, vertex.y, vertex.z);
}

// A rectangle as GDI draws one: with a pen, its outline covers the pixels
// from the first corner up to, not including, the second; without one the
// fill stops a pixel short of that on the right and at the bottom.
void wingdi_Rectangle(QPainter& painter, int x1, int y1, int x2, int y2, const QPen* pen, const QBrush* brush)
{
    // The corners are reordered, so they may be given in any order.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (pen) {
        painter.setPen(*pen);
        painter.setBrush(brush ? *brush : Qt::NoBrush);
        // For corners (0,0) and (10,10) the rectangle passed to drawRect is QRect(0, 0, 9, 9).
        painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    } else if (brush && x2 - x1 > 1 && y2 - y1 > 1) {
        painter.fillRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), *brush);
    }
}

// The face's screen points, at most the first 128 (more is reported).
std::vector<QPoint> wingdi_FacePoints(const Paint& paint, const EditorFace& face, const char* function)
{
    size_t count = face.vertices.size();
    // Only the first 128 vertices are drawn, and the error is reported again on every paint of
    // such a face.
    if (count > wingdi_MAX_DRAWN_VERTICES) {
        ERROR_NonFatalError("%s: Face has more than 128! Number of allowed vertices per face needs to be increased.",
                            function);
        count = wingdi_MAX_DRAWN_VERTICES;
    }
    std::vector<QPoint> points;
    points.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const EditorVertex* vertex = MAP_GetVertex(face.vertices[i]);
        // A vertex MAP_GetVertex cannot find is placed at the picture's origin, so the point count
        // still matches the vertex count.
        points.push_back(vertex ? wingdi_Screen(paint.view, *vertex) : QPoint());
    }
    return points;
}

// The pen and brush of a face by edit mode, selection and highlight.
void wingdi_ChoosePenAndBrush(const Paint& paint, size_t slot, const EditorFace& face, QPen& pen, QBrush& brush)
{
    const int mode = WINGDI_GetEditMode();
    const bool selected = MAP_IsFaceSelected(slot);
    bool highlighted = MAP_IsFaceHighlighted(slot);
    const bool edgeOn = MAP_IsFaceEdgeOn(paint.view.kind, &face);
    // The defaults are thin grey in lines mode, thin white otherwise, and no fill.
    pen = mode == EDITMODE_LINES ? gdi->thinGrey : gdi->thinWhite;
    brush = Qt::NoBrush;
    const QPen* highlightPen = nullptr;
    const QBrush* highlightBrush = nullptr;
    switch (mode) {
    case EDITMODE_VERTICES:
        highlightPen = &gdi->green;
        highlightBrush = &gdi->greenBrush;
        break;
    case EDITMODE_LINES:
        // In lines mode a face counts as highlighted only while the highlighted line's vertex is
        // -1; when the line has a vertex, wingdi_LayerLines draws that edge instead.
        highlighted = highlighted && MAP_GetHighlightedLine()->vertex == -1;
        highlightPen = &gdi->yellow;
        highlightBrush = &gdi->yellowBrushA;
        break;
    case EDITMODE_FACES:
        highlightPen = &gdi->orange;
        highlightBrush = &gdi->orangeBrush;
        break;
    case EDITMODE_ZONES:
        highlightPen = &gdi->cyan;
        highlightBrush = &gdi->cyanBrush;
        break;
    case EDITMODE_GROUPS:
        highlightPen = &gdi->magentaA;
        highlightBrush = &gdi->magentaBrushA;
        break;
    default:
        return; // the creation modes and Things draw every face hollow and white
    }
    // A highlight beats a selection. Both fill with their colour, but only faces MAP_IsFaceEdgeOn
    // reports get the wide coloured pen; the others keep the thin white outline.
    if (highlighted) {
        brush = *highlightBrush;
        pen = edgeOn ? *highlightPen : gdi->thinWhite;
    } else if (selected) {
        brush = gdi->redBrush;
        pen = edgeOn ? gdi->red : gdi->thinWhite;
    }
}

// A short line from the middle of each edge toward the side the face looks.
void wingdi_DrawEdgeNormals(const Paint& paint, const EditorFace& face, const std::vector<QPoint>& points)
{
    const bool edgeOn = MAP_IsFaceEdgeOn(paint.view.kind, &face);
    // These are the normal's components along the screen axes, picked as in wingdi_Screen.
    const float normalH = face.normal[paint.view.kind == VIEW_SIDE ? 2 : 0];
    const float normalV = face.normal[paint.view.kind == VIEW_TOP ? 2 : 1];
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t j = (i + 1) % points.size();
        const EditorVertex* a = MAP_GetVertex(face.vertices[i]);
        const EditorVertex* b = MAP_GetVertex(face.vertices[j]);
        // Ticks are 16 pixels long when either end of the edge has moved, and 8 otherwise.
        const float length = (a && a->moved) || (b && b->moved) ? 16.0f : 8.0f;
        const QPoint middle((points[i].x() + points[j].x()) / 2, (points[i].y() + points[j].y()) / 2);
        const int dx = points[j].x() - points[i].x(), dy = points[j].y() - points[i].y();
        // A zero-length edge on screen has no perpendicular, and its norm would be zero.
        if (dx == 0 && dy == 0)
            continue;
        // (dy, -dx) is perpendicular to the edge on screen and is scaled to unit length.
        float px = float(dy), py = float(-dx);
        const float norm = std::sqrt(px * px + py * py);
        px /= norm;
        py /= norm;
        // Edge-on faces turn the tick to agree with the face's normal; V is negated because screen
        // y grows downward while world V grows upward. An edge from (0,0) to (10,0) gives (0,-1),
        // pointing up the screen; with normalV = -1 the product is -1, so the tick flips to (0,1).
        if (edgeOn && px * normalH + py * -normalV < 0.0f) {
            px = -px;
            py = -py;
        }
        paint.painter.drawLine(middle, middle + QPoint(int(length * px), int(length * py)));
    }
}

void wingdi_DrawFace(Paint& paint, const QPen* overridePen, const QBrush* overrideBrush, size_t slot)
{
    const EditorFace* face = MAP_GetFace(slot);
    if (!face)
        return;
    const std::vector<QPoint> points = wingdi_FacePoints(paint, *face, "wingdi_DrawFace");
    QPen pen;
    QBrush brush;
    wingdi_ChoosePenAndBrush(paint, slot, *face, pen, brush);
    // An override pen requires an override brush as well, since both are read together; the
    // containers pass a hollow brush with their member pen.
    if (overridePen) {
        pen = *overridePen;
        brush = *overrideBrush;
    }
    paint.painter.setPen(pen);
    paint.painter.setBrush(brush);
    paint.painter.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
    // Edge normals appear only on selected or highlighted faces.
    if (MAP_IsFaceSelected(slot) || MAP_IsFaceHighlighted(slot))
        wingdi_DrawEdgeNormals(paint, *face, points);
}

void wingdi_DrawFaceOutline(Paint& paint, size_t slot)
{
    const EditorFace* face = MAP_GetFace(slot);
    if (!face)
        return;
    const std::vector<QPoint> points = wingdi_FacePoints(paint, *face, "wingdi_DrawFaceOutline");
    QPen pen;
    QBrush brush;
    wingdi_ChoosePenAndBrush(paint, slot, *face, pen, brush);
    paint.painter.setPen(pen);
    // Same pen choice as wingdi_DrawFace, but never filled, so whatever lies beneath stays
    // visible.
    paint.painter.setBrush(Qt::NoBrush);
    paint.painter.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
    if (MAP_IsFaceSelected(slot) || MAP_IsFaceHighlighted(slot))
        wingdi_DrawEdgeNormals(paint, *face, points);
}

void wingdi_DrawFaceEdge(Paint& paint, const EditorFace& face, size_t i)
{
    // Edge i runs from vertex i to the next one, the last wrapping to the first, and uses the
    // painter's current pen; it is skipped when either vertex is missing.
    const EditorVertex* a = MAP_GetVertex(face.vertices[i]);
    const EditorVertex* b = MAP_GetVertex(face.vertices[(i + 1) % face.vertices.size()]);
    if (a && b)
        paint.painter.drawLine(wingdi_Screen(paint.view, *a), wingdi_Screen(paint.view, *b));
}

bool wingdi_IsFaceInView(const Paint& paint, const EditorFace& face)
{
    const ViewRecord& view = paint.view;
    // The picture's world bounds: left and right from columns 0 and width, bottom from the last
    // row and top from row 0.
    const int32_t left = WINGDI_ScreenToWorldH(view, 0), right = WINGDI_ScreenToWorldH(view, paint.width);
    const int32_t bottom = WINGDI_ScreenToWorldV(view, paint.height), top = WINGDI_ScreenToWorldV(view, 0);
    const int h = view.kind == VIEW_SIDE ? 2 : 0, v = view.kind == VIEW_TOP ? 2 : 1;
    // box holds the minima at 0–2 and the maxima at 3–5 by axis. The test is inclusive, so a face
    // that only touches the border counts as in view.
    return !(face.box[3 + h] < left || face.box[h] > right || face.box[3 + v] < bottom || face.box[v] > top);
}

void wingdi_CollectVisibleFaces(Paint& paint)
{
    paint.edgeLengths = true;
    paint.visible.clear();
    // Sized to every face slot, so a slot indexes it directly.
    paint.isVisible.assign(MAP_GetNumFaces(), 0);
    int selected = 0;
    for (size_t i = 0; i < MAP_GetNumFaces(); ++i) {
        const EditorFace* face = MAP_GetFace(i);
        // Hidden faces are neither drawn nor counted as selected.
        if (!face || face->hidden)
            continue;
        if (wingdi_IsFaceInView(paint, *face)) {
            paint.visible.push_back(i);
            paint.isVisible[i] = 1;
        }
        // The count covers every unhidden face, in view or not, so any two selected faces turn
        // edge lengths off.
        if (face->selected && ++selected > 1)
            paint.edgeLengths = false;
    }
}

// A dotted line as the grid's pens draw one: every third pixel from the
// line's start, written straight into the picture.
void wingdi_DotLine(QImage& image, int at, bool vertical, QRgb colour)
{
    if (vertical) {
        if (at < 0 || at >= image.width())
            return;
        // Dots fall on rows 0, 3, 6 and so on, so every grid line has the same dot phase;
        // positions outside the picture are dropped.
        for (int y = 0; y < image.height(); y += 3)
            reinterpret_cast<QRgb*>(image.scanLine(y))[at] = colour;
    } else {
        if (at < 0 || at >= image.height())
            return;
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(at));
        for (int x = 0; x < image.width(); x += 3)
            row[x] = colour;
    }
}

void wingdi_DrawGrid(Paint& paint)
{
    const ViewRecord& view = paint.view;
    // Level 4 gives a spacing of 64, level 6 a spacing of 16.
    const int32_t grid = 1024 >> WINGDI_GetGridLevel();
    const QRgb axis = gdi->dotAxis.color().rgb(), major = gdi->dotGrid64.color().rgb(), minor = gdi->dotGrid.color().rgb();
    auto colour = [&](int32_t c) -> const QRgb* {
        if (c == 0)
            return &axis;
        if (c % grid != 0)
            return nullptr;
        return c % 64 == 0 ? &major : &minor;
    };
    // The lines are written into the picture directly: the painter lets go
    // of it meanwhile.
    QPaintDevice* device = paint.painter.device();
    // Ending and restarting the painter drops its pen, brush and font, so every later drawing step
    // sets its own.
    paint.painter.end();
    // The cast requires the painter's device to be a QImage.
    QImage& image = *static_cast<QImage*>(device);
    // Every coordinate of the visible range is tested; when the view is
    // zoomed out several of them fall on one pixel, and since every grid
    // line is dotted alike, the last of them is the one seen: only that one
    // is drawn.
    auto lines = [&](int32_t first, int32_t end, int32_t (*toScreen)(const ViewRecord&, int32_t), bool vertical) {
        const QRgb* pending = nullptr;
        int at = 0;
        for (int32_t c = first; c < end; ++c) {
            const QRgb* next = colour(c);
            if (!next)
                continue;
            const int screen = toScreen(view, c);
            // Suppose coordinates 0 and 16 both land on pixel 100: the axis colour is pending, and
            // 16 on the same pixel replaces it, so the minor line alone is drawn there.
            if (pending && screen != at)
                wingdi_DotLine(image, at, vertical, *pending);
            pending = next;
            at = screen;
        }
        if (pending)
            wingdi_DotLine(image, at, vertical, *pending);
    };
    // Vertical lines run from the left world bound to the right one, horizontal lines from the
    // bottom bound to the top, each with its end excluded.
    lines(WINGDI_ScreenToWorldH(view, 0), WINGDI_ScreenToWorldH(view, paint.width), WINGDI_WorldToScreenH, true);
    lines(WINGDI_ScreenToWorldV(view, paint.height), WINGDI_ScreenToWorldV(view, 0), WINGDI_WorldToScreenV, false);
    // The painter resumes on the same picture for the layers drawn over the grid.
    paint.painter.begin(&image);
}

bool wingdi_InList(const std::vector<uint32_t>& faces, size_t slot)
{
    return std::find(faces.begin(), faces.end(), uint32_t(slot)) != faces.end();
}

template <class Container>
void wingdi_LayerContainers(Paint& paint, const Container* highlighted, size_t count,
                            const Container* (*get)(size_t), const QPen& memberPen)
{
    auto edgeOn = [&paint](size_t slot) { return MAP_IsFaceEdgeOn(paint.view.kind, MAP_GetFace(slot)); };
    // Order: filled selected faces and the highlighted container's faces that are not edge-on go
    // under the grid; then plain faces; then the visible, unhighlighted members of unselected
    // containers, outlined hollow in memberPen; last the edge-on selected and highlighted faces,
    // whose wide lines lie over everything else.
    for (size_t slot : paint.visible)
        if (MAP_IsFaceSelected(slot) && !MAP_IsFaceHighlighted(slot) && !edgeOn(slot))
            wingdi_DrawFace(paint, nullptr, nullptr, slot);
    if (highlighted)
        for (size_t slot : paint.visible)
            if (wingdi_InList(highlighted->faces, slot) && !edgeOn(slot))
                wingdi_DrawFace(paint, nullptr, nullptr, slot);
    wingdi_DrawGrid(paint);
    for (size_t slot : paint.visible)
        if (!MAP_IsFaceSelected(slot) && !MAP_IsFaceHighlighted(slot))
            wingdi_DrawFace(paint, nullptr, nullptr, slot);
    const QBrush hollow(Qt::NoBrush);
    for (size_t i = 0; i < count; ++i) {
        const Container* container = get(i);
        // Selected containers are not outlined here.
        if (!container || container->selected)
            continue;
        for (uint32_t slot : container->faces)
            if (slot < paint.isVisible.size() && paint.isVisible[slot] && !MAP_IsFaceHighlighted(slot))
                wingdi_DrawFace(paint, &memberPen, &hollow, slot);
    }
    for (size_t slot : paint.visible)
        if (MAP_IsFaceSelected(slot) && !MAP_IsFaceHighlighted(slot) && edgeOn(slot))
            wingdi_DrawFace(paint, nullptr, nullptr, slot);
    if (highlighted)
        for (size_t slot : paint.visible)
            if (wingdi_InList(highlighted->faces, slot) && edgeOn(slot))
                wingdi_DrawFace(paint, nullptr, nullptr, slot);
}

void wingdi_LayerLines(Paint& paint)
{
    const HighlightedLine& line = *MAP_GetHighlightedLine();
    for (size_t slot : paint.visible)
        if (MAP_IsFaceSelected(slot) && !MAP_IsFaceHighlighted(slot))
            wingdi_DrawFace(paint, nullptr, nullptr, slot);
    // A line face of -1 or out of range counts as not in view.
    const bool lineFaceInView = line.face >= 0 && size_t(line.face) < paint.isVisible.size() && paint.isVisible[size_t(line.face)];
    if (lineFaceInView)
        wingdi_DrawFace(paint, nullptr, nullptr, size_t(line.face));
    wingdi_DrawGrid(paint);
    for (size_t slot : paint.visible)
        if (!MAP_IsFaceSelected(slot) && !MAP_IsFaceHighlighted(slot))
            wingdi_DrawFace(paint, nullptr, nullptr, slot);
    // After the grid and the plain faces, selected and highlighted faces are outlined again
    // without fill, so their pens lie over both.
    for (size_t slot : paint.visible)
        if (MAP_IsFaceSelected(slot) || MAP_IsFaceHighlighted(slot))
            wingdi_DrawFaceOutline(paint, slot);
    // On selected faces, each edge whose start vertex is selected is drawn with this wide magenta
    // pen, set once here for wingdi_DrawFaceEdge to use.
    paint.painter.setPen(gdi->magentaB);
    paint.painter.setBrush(Qt::NoBrush);
    for (size_t slot : paint.visible) {
        const EditorFace* face = MAP_GetFace(slot);
        if (!MAP_IsFaceSelected(slot))
            continue;
        for (size_t i = 0; i < face->vertices.size(); ++i)
            if (const EditorVertex* start = MAP_GetVertex(face->vertices[i]); start && start->selected)
                wingdi_DrawFaceEdge(paint, *face, i);
    }
    // The highlighted edge is the one starting at line.vertex, drawn in wide yellow over all the
    // rest.
    if (lineFaceInView && line.vertex != -1) {
        const EditorFace* face = MAP_GetFace(size_t(line.face));
        paint.painter.setPen(gdi->yellow);
        for (size_t i = 0; face && i < face->vertices.size(); ++i)
            if (int32_t(face->vertices[i]) == line.vertex)
                wingdi_DrawFaceEdge(paint, *face, i);
    }
}

void wingdi_LayerFaces(Paint& paint)
{
    auto edgeOn = [&paint](size_t slot) { return MAP_IsFaceEdgeOn(paint.view.kind, MAP_GetFace(slot)); };
    const int32_t highlighted = paint.highlightedFace;
    // A highlightedFace of -1, or one outside the view, is not drawn on its own.
    const bool highlightedInView =
        highlighted >= 0 && size_t(highlighted) < paint.isVisible.size() && paint.isVisible[size_t(highlighted)];
    // Same layering as the containers, with the single highlighted face taking the highlighted
    // container's place.
    for (size_t slot : paint.visible)
        if (MAP_IsFaceSelected(slot) && !MAP_IsFaceHighlighted(slot) && !edgeOn(slot))
            wingdi_DrawFace(paint, nullptr, nullptr, slot);
    if (highlightedInView && !edgeOn(size_t(highlighted)))
        wingdi_DrawFace(paint, nullptr, nullptr, size_t(highlighted));
    wingdi_DrawGrid(paint);
    for (size_t slot : paint.visible)
        if (!MAP_IsFaceSelected(slot) && !MAP_IsFaceHighlighted(slot))
            wingdi_DrawFace(paint, nullptr, nullptr, slot);
    for (size_t slot : paint.visible)
        if (MAP_IsFaceSelected(slot) && !MAP_IsFaceHighlighted(slot) && edgeOn(slot))
            wingdi_DrawFace(paint, nullptr, nullptr, slot);
    if (highlightedInView && edgeOn(size_t(highlighted)))
        wingdi_DrawFace(paint, nullptr, nullptr, size_t(highlighted));
}

// Ticks of a point list being made: along the perpendicular of each
// segment, turned toward the plane's front when the list is seen edge-on.
void wingdi_DrawNewFaceNormals(Paint& paint, std::vector<EditorVertex> points)
{
    // Fewer than three points give no plane, so no ticks are drawn.
    if (points.size() < 3)
        return;
    const float ax = float(points[2].x - points[0].x), ay = float(points[2].y - points[0].y),
                az = float(points[2].z - points[0].z);
    const float bx = float(points[1].x - points[0].x), by = float(points[1].y - points[0].y),
                bz = float(points[1].z - points[0].z);
    // The normal is (p2 − p0) × (p1 − p0). With p0 = (0,0,0), p1 = (10,0,0) and p2 = (0,0,10) it
    // is (0,100,0), so it is not edge-on in the top view (depth 1) but is edge-on in the front
    // view (depth 2).
    const float normal[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    // The depth axis is y for the top view, z for the front view and x for the side view.
    const int depth = paint.view.kind == VIEW_TOP ? 1 : paint.view.kind == VIEW_FRONT ? 2 : 0;
    const bool edgeOn = normal[depth] == 0.0f;
    const float normalH = normal[paint.view.kind == VIEW_SIDE ? 2 : 0];
    const float normalV = normal[paint.view.kind == VIEW_TOP ? 2 : 1];
    // Ticks go only on segments between consecutive points; there is no closing segment.
    for (size_t i = 1; i < points.size(); ++i) {
        const QPoint a = wingdi_Screen(paint.view, points[i - 1]), b = wingdi_Screen(paint.view, points[i]);
        const int dx = b.x() - a.x(), dy = b.y() - a.y();
        if (dx == 0 && dy == 0)
            continue;
        float px = float(dy), py = float(-dx);
        const float norm = std::sqrt(px * px + py * py);
        px /= norm;
        py /= norm;
        if (edgeOn && px * normalH + py * -normalV < 0.0f) {
            px = -px;
            py = -py;
        }
        const QPoint middle((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
        paint.painter.drawLine(middle, middle + QPoint(int(8.0f * px), int(8.0f * py)));
    }
}

void wingdi_DrawPrism(Paint& paint)
{
    const std::vector<EditorVertex>& base = MAP_GetPrismPoints(0);
    const std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    if (base.size() < 3)
        return;
    // Until a top exists, only the base gets ticks.
    if (top.empty()) {
        wingdi_DrawNewFaceNormals(paint, base);
        return;
    }
    // Each side quad takes base i, base i+1, top i+1 and top i; sides whose next top point does
    // not exist yet are skipped. The ticks use the painter's current pen.
    for (size_t i = 0; i < base.size() && i < top.size(); ++i) {
        const size_t j = (i + 1) % base.size();
        if (j >= top.size())
            continue;
        wingdi_DrawNewFaceNormals(paint, {base[i], base[j], top[j], top[i]});
    }
}

void wingdi_DrawCreation(Paint& paint)
{
    QPainter& painter = paint.painter;
    const std::vector<EditorVertex>& face = MAP_GetNewFacePoints();
    // The new face is drawn as an open polyline in thin yellow, and its ticks use the same pen.
    if (face.size() >= 2) {
        painter.setPen(gdi->thinYellow);
        for (size_t i = 1; i < face.size(); ++i)
            painter.drawLine(wingdi_Screen(paint.view, face[i - 1]), wingdi_Screen(paint.view, face[i]));
        wingdi_DrawNewFaceNormals(paint, face);
    }
    const std::vector<EditorVertex>& base = MAP_GetPrismPoints(0);
    const std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    if (base.size() >= 2) {
        painter.setPen(gdi->thinMagenta);
        if (top.empty()) {
            for (size_t i = 1; i < base.size(); ++i)
                painter.drawLine(wingdi_Screen(paint.view, base[i - 1]), wingdi_Screen(paint.view, base[i]));
        } else {
            // For each point, previous wraps to the last, drawing a base edge, two uprights and a
            // top edge; with four base and four top points, i = 0 pairs with point 3 and closes
            // the loop.
            for (size_t i = 0; i < base.size() && i < top.size(); ++i) {
                const size_t previous = i == 0 ? base.size() - 1 : i - 1;
                if (previous >= top.size())
                    continue;
                const QPoint b0 = wingdi_Screen(paint.view, base[previous]), b1 = wingdi_Screen(paint.view, base[i]);
                const QPoint t0 = wingdi_Screen(paint.view, top[previous]), t1 = wingdi_Screen(paint.view, top[i]);
                painter.drawLine(b0, b1);
                painter.drawLine(b1, t1);
                painter.drawLine(b0, t0);
                painter.drawLine(t0, t1);
            }
        }
        wingdi_DrawPrism(paint);
    }
}

void wingdi_DrawVertex(Paint& paint, const EditorVertex& vertex, bool highlighted, bool selected)
{
    const QPoint at = wingdi_Screen(paint.view, vertex);
    // A highlighted vertex is orange without an outline, a selected one red with a thin green
    // outline, and any other green without an outline.
    const QBrush& brush = highlighted ? gdi->orangeBrush : selected ? gdi->redBrush : gdi->greenBrush;
    const QPen* pen = !highlighted && selected ? &gdi->thinGreenA : nullptr;
    // Without a pen, a square at (100,100) fills columns and rows 96 to 104.
    wingdi_Rectangle(paint.painter, at.x() - 4, at.y() - 4, at.x() + 6, at.y() + 6, pen, &brush);
}

void wingdi_DrawPoints(Paint& paint)
{
    if (WINGDI_GetEditMode() == EDITMODE_VERTICES) {
        const int32_t highlighted = MAP_GetHighlightedVertex();
        // Unselected squares are drawn in the first pass and selected ones in the second, so
        // selected squares lie on top; the highlighted vertex is skipped here and drawn last.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < MAP_GetNumVertices(); ++i) {
                const EditorVertex* vertex = MAP_GetVertex(i);
                if (vertex && vertex->active && bool(vertex->selected) == (pass == 1) && int32_t(i) != highlighted)
                    wingdi_DrawVertex(paint, *vertex, false, vertex->selected);
            }
        }
        if (highlighted >= 0 && size_t(highlighted) < MAP_GetNumVertices())
            if (const EditorVertex* vertex = MAP_GetVertex(size_t(highlighted)); vertex && vertex->active)
                wingdi_DrawVertex(paint, *vertex, true, vertex->selected);
    }
    // New-face points are drawn in yellow in every edit mode.
    for (const EditorVertex& point : MAP_GetNewFacePoints()) {
        const QPoint at = wingdi_Screen(paint.view, point);
        wingdi_Rectangle(paint.painter, at.x() - 4, at.y() - 4, at.x() + 6, at.y() + 6, nullptr, &gdi->yellowBrushB);
    }
    // Prism base points appear only until the top has begun.
    if (MAP_GetPrismPoints(1).empty()) {
        for (const EditorVertex& point : MAP_GetPrismPoints(0)) {
            const QPoint at = wingdi_Screen(paint.view, point);
            wingdi_Rectangle(paint.painter, at.x() - 4, at.y() - 4, at.x() + 6, at.y() + 6, nullptr, &gdi->magentaBrushB);
        }
    }
}

QRect wingdi_ThingRectangle(const Paint& paint, const CMapObject& thing)
{
    const int32_t y = int32_t(thing.position[1]);
    const ViewRecord& view = paint.view;
    int32_t h0, h1, v0, v1;
    switch (view.kind) {
    case VIEW_TOP:
        h0 = int32_t(thing.position[0] - thing.radius);
        h1 = int32_t(thing.position[0] + thing.radius);
        v0 = int32_t(thing.position[2] - thing.radius);
        v1 = int32_t(thing.position[2] + thing.radius);
        break;
    case VIEW_FRONT:
        h0 = int32_t(thing.position[0] - thing.radius);
        h1 = int32_t(thing.position[0] + thing.radius);
        v0 = y;
        v1 = int32_t(thing.position[1] + thing.height);
        break;
    default:
        h0 = int32_t(thing.position[2] - thing.radius);
        h1 = int32_t(thing.position[2] + thing.radius);
        v0 = y;
        v1 = int32_t(thing.position[1] + thing.height);
        break;
    }
    // Since screen y grows downward the rectangle can have its top below its bottom;
    // wingdi_Rectangle reorders the corners, and the highlighted box is normalised.
    return QRect(QPoint(WINGDI_WorldToScreenH(view, h0), WINGDI_WorldToScreenV(view, v0)),
                 QPoint(WINGDI_WorldToScreenH(view, h1), WINGDI_WorldToScreenV(view, v1)));
}

void wingdi_DrawThing(Paint& paint, const CMapObject& thing, const QRect& box)
{
    QBrush brush = Qt::NoBrush;
    // A selection wins over the type's own brush; a type without a brush leaves the box hollow.
    if (thing.selected)
        brush = gdi->redBrush;
    else if (thing.type && thing.type->hasBrush)
        brush = QBrush(QColor::fromRgb(thing.type->brushColor));
    wingdi_Rectangle(paint.painter, box.left(), box.top(), box.right(), box.bottom(), &gdi->black, &brush);
}

void wingdi_DrawThings(Paint& paint)
{
    if (WINGDI_GetEditMode() != EDITMODE_THINGS)
        return;
    const EditorObjectType* mapObject = OBJECTTYPE_GetBuiltinType(BUILTIN_MAPOBJECT);
    const CMapObject* highlighted = MAP_GetHighlightedThing();
    for (size_t i = 0; i < OBJECT_GetNumObjects(); ++i) {
        const CObject* object = OBJECT_GetObject(i);
        const CMapObject* thing = dynamic_cast<const CMapObject*>(object);
        // Only objects that are CMapObject and of the built-in map object kind are drawn; the
        // highlighted one is skipped here so it can be drawn last.
        if (!thing || !object->IsKindOf(mapObject) || thing == highlighted)
            continue;
        wingdi_DrawThing(paint, *thing, wingdi_ThingRectangle(paint, *thing));
    }
    if (highlighted) {
        // Normalising lets the 16-pixel margin grow outward on every side, giving an orange frame
        // beneath the thing.
        const QRect box = wingdi_ThingRectangle(paint, *highlighted).normalized();
        wingdi_Rectangle(paint.painter, box.left() - 16, box.top() - 16, box.right() + 16, box.bottom() + 16,
                         &gdi->black, &gdi->orangeBrush);
        wingdi_DrawThing(paint, *highlighted, box);
    }
}

void wingdi_DrawLineLength(Paint& paint, const EditorVertex& a, const EditorVertex& b)
{
    const ViewRecord& view = paint.view;
    const int32_t ah = view.kind == VIEW_SIDE ? a.z : a.x, av = view.kind == VIEW_TOP ? a.z : a.y;
    const int32_t bh = view.kind == VIEW_SIDE ? b.z : b.x, bv = view.kind == VIEW_TOP ? b.z : b.y;
    // The length is measured in the view's plane only, without depth: (0,0) to (3,4) gives 5, and
    // the +0.5 rounds 4.5 up to 5.
    const float du = float(bh - ah), dv = float(bv - av);
    const int length = int(std::sqrt(du * du + dv * dv) + 0.5f);
    if (length == 0)
        return;
    // Eight chars hold up to seven digits, and snprintf cuts off anything longer.
    char text[8];
    snprintf(text, sizeof(text), "%d", length);
    // The label sits at the world midpoint, found by integer division, and 6 pixels above it.
    const int x = WINGDI_WorldToScreenH(view, (ah + bh) / 2);
    const int y = WINGDI_WorldToScreenV(view, (av + bv) / 2) - 6;
    // Centred on x with its bottom at y, on an opaque black background.
    const QFontMetrics metrics(gdi->label);
    const QRect box(x - metrics.horizontalAdvance(text) / 2, y - metrics.height(), metrics.horizontalAdvance(text),
                    metrics.height());
    paint.painter.fillRect(box, Qt::black);
    paint.painter.drawText(box, Qt::AlignCenter, text);
}

void wingdi_DrawLineLengths(Paint& paint)
{
    QPainter& painter = paint.painter;
    painter.setFont(gdi->label);
    painter.setPen(QColor(255, 128, 0));
    for (size_t slot : paint.visible) {
        const EditorFace* face = MAP_GetFace(slot);
        for (size_t i = 0; i < face->vertices.size(); ++i) {
            const EditorVertex* a = MAP_GetVertex(face->vertices[i]);
            const EditorVertex* b = MAP_GetVertex(face->vertices[(i + 1) % face->vertices.size()]);
            // Only edges of visible faces with at least one moved end are labelled, in orange.
            if (a && b && (a->moved || b->moved)) {
                painter.setPen(QColor(255, 128, 0));
                wingdi_DrawLineLength(paint, *a, *b);
            }
        }
    }
    painter.setPen(QColor(255, 255, 0));
    const std::vector<EditorVertex>& face = MAP_GetNewFacePoints();
    for (size_t i = 1; i < face.size(); ++i)
        wingdi_DrawLineLength(paint, face[i - 1], face[i]);
    painter.setPen(QColor(255, 0, 255));
    const std::vector<EditorVertex>& base = MAP_GetPrismPoints(0);
    const std::vector<EditorVertex>& top = MAP_GetPrismPoints(1);
    // New-face segments are labelled in yellow, and prism edges in magenta with the same traversal
    // as wingdi_DrawCreation.
    if (!top.empty()) {
        for (size_t i = 0; i < base.size() && i < top.size(); ++i) {
            const size_t previous = i == 0 ? base.size() - 1 : i - 1;
            if (previous >= top.size())
                continue;
            wingdi_DrawLineLength(paint, base[previous], base[i]);
            wingdi_DrawLineLength(paint, base[i], top[i]);
            wingdi_DrawLineLength(paint, base[previous], top[previous]);
            wingdi_DrawLineLength(paint, top[previous], top[i]);
        }
    } else {
        for (size_t i = 1; i < base.size(); ++i)
            wingdi_DrawLineLength(paint, base[i - 1], base[i]);
    }
}

void wingdi_DrawViewCaption(Paint& paint)
{
    paint.painter.setFont(gdi->caption);
    paint.painter.setPen(Qt::white);
    paint.painter.drawText(QRect(4, 4, paint.width, paint.height), Qt::AlignLeft | Qt::AlignTop, paint.view.caption);
}

void wingdi_DrawSelectionBox(Paint& paint)
{
    const SelectionBox& box = *MAP_GetSelectionBox();
    // The box is drawn only in the view whose window owns it.
    if (!box.window || box.window != paint.view.window)
        return;
    const int x1 = std::min(box.x1, box.x2), x2 = std::max(box.x1, box.x2);
    const int y1 = std::min(box.y1, box.y2), y2 = std::max(box.y1, box.y2);
    wingdi_Rectangle(paint.painter, x1, y1, x2, y2, &gdi->dotWhite, nullptr);
}

} // namespace

void WINGDI_CreateGDIObjects()
{
    // A set that already exists is replaced.
    gdi = std::make_unique<GdiObjects>();
}

void WINGDI_DestroyGDIObjects()
{
    gdi.reset();
}

void WINGDI_RenderView(const ViewRecord& view, QImage& image)
{
    if (!gdi)
        WINGDI_CreateGDIObjects();
    const int width = WINGDI_ClientWidth(view), height = WINGDI_ClientHeight(view);
    // The picture is reallocated only when its size or format changes, and it stays at least 1x1
    // so the painter gets a non-null image.
    if (image.width() != width || image.height() != height || image.format() != QImage::Format_RGB32)
        image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    Paint paint{painter, view, width, height, {}, {}, true, -1};
    // The highlighted face's slot is found by comparing pointers; if none matches it stays -1.
    if (const EditorFace* highlighted = MAP_GetHighlightedFace())
        for (size_t i = 0; i < MAP_GetNumFaces(); ++i)
            if (MAP_GetFace(i) == highlighted)
                paint.highlightedFace = int32_t(i);

    // Must run before the layers, which read visible and isVisible.
    wingdi_CollectVisibleFaces(paint);
    switch (WINGDI_GetEditMode()) {
    case EDITMODE_LINES:
        wingdi_LayerLines(paint);
        break;
    case EDITMODE_ZONES:
        wingdi_LayerContainers<EditorZone>(
            paint, MAP_GetHighlightedZone(), MAP_GetNumZones(), [](size_t i) -> const EditorZone* { return MAP_GetZone(i); },
            gdi->thinCyan);
        break;
    case EDITMODE_GROUPS:
        wingdi_LayerContainers<EditorGroup>(
            paint, MAP_GetHighlightedGroup(), MAP_GetNumGroups(),
            [](size_t i) -> const EditorGroup* { return MAP_GetGroup(i); }, gdi->thinMagenta);
        break;
    default:
        wingdi_LayerFaces(paint);
        break;
    }
    wingdi_DrawCreation(paint);
    wingdi_DrawPoints(paint);
    wingdi_DrawThings(paint);
    // Edge lengths are skipped while two or more faces are selected.
    if (paint.edgeLengths)
        wingdi_DrawLineLengths(paint);
    // The caption and the selection box come last, so they lie over everything else.
    wingdi_DrawViewCaption(paint);
    wingdi_DrawSelectionBox(paint);
}

void WINGDI_PaintView(QWidget* window)
{
    const ViewRecord* view = WINGDI_FindWindow(window);
    if (!view)
        return;
    // One static picture is shared by every 2D view; each paint renders it afresh, resizing it
    // when views differ in size.
    static QImage image;
    WINGDI_RenderView(*view, image);
    QPainter painter(window);
    painter.drawImage(0, 0, image);
}
