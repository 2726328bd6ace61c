// The editor's dialogs and property sheets, each run modally over the window
// given. Their controls carry their identifiers as object names, so that a
// test (or a person reading the widget tree) finds "1029" as the X edit.
#pragma once

class QWidget;

// Map Properties (the open map's information) and Tip of the Day.
void DIALOG_MapProperties(QWidget* parent);
void DIALOG_TipOfTheDay(QWidget* parent);
// The tip shown now (0 to 20) and the tips' texts.
int DIALOG_GetTipIndex();
const char* DIALOG_GetTip(int index);
constexpr int DIALOG_NUM_TIPS = 21;

// Edit sheets of the highlighted or selected elements.
void WINGDI_CreateFaceEditDialog(QWidget* parent);
void WINGDI_CreateVertexEditDialog(QWidget* parent);
void WINGDI_CreateZoneEditDialog(QWidget* parent);
void WINGDI_CreateThingEditDialog(QWidget* parent);

// Scale (any window), Rotate and Generate prism (over a 2D view, which
// becomes the active view whose plane they work in).
void DIALOG_Scale(QWidget* parent);
void DIALOG_Rotate(QWidget* parent);
void DIALOG_GeneratePrism(QWidget* parent);

void DIALOG_GeneralSettings(QWidget* parent);
void DIALOG_Find(QWidget* parent);
void DIALOG_Errors(QWidget* parent);
void DIALOG_LoadAdditionalResources(QWidget* parent);

// "Choose texture": exchanges the texture name with a texture field (the
// Appearance page's, or one of the settings' default textures).
class QLineEdit;
void DIALOG_ChooseTexture(QWidget* parent, QLineEdit* field);
// "Choose Face Action": writes the chosen action and its argument captions
// into the Properties page of a sheet (face or thing).
void DIALOG_ChooseFaceAction(QWidget* page);
