// The drawing of the 2D views: the grid, the faces coloured by edit mode,
// selection and highlight, facing ticks, vertex markers, the points of the
// face or prism being made, edge lengths, things as boxes, the caption and
// the rubber band. A view is composed in an image of its client size and
// copied to the window in one piece, so a paint never flickers.
#pragma once

struct ViewRecord;
class QImage;
class QWidget;

// The pens, brushes and fonts shared by every view (start-up, shutdown).
void WINGDI_CreateGDIObjects();
void WINGDI_DestroyGDIObjects();

// Draws the view into an image of its client size.
void WINGDI_RenderView(const ViewRecord& view, QImage& image);
// The paint handler of a view window: renders and copies to the window.
void WINGDI_PaintView(QWidget* window);
