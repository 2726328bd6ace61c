// The rows that the face and thing Properties pages share: the face action
// with its chooser, the tag with "Next available", the activation list and
// the five arguments whose captions follow the action's type.
#pragma once

#include "editor/app/dialog_support.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;
struct EditorObjectType;

struct ActionControls {
    QLineEdit* action;
    QLineEdit* tag;
    QComboBox* activation;
    QLineEdit* args[5];
};

// Builds the rows into the form: action 1129 and its chooser 1130, tag 1139
// and its button 1274 (which shows nextTag of the typed tag), activation
// 1125, arguments 1131-1134 and 1141 with captions 1135-1138 and 1142.
ActionControls SHEET_BuildActionControls(QWidget* page, QFormLayout* form, std::initializer_list<const char*> activations,
                                         uint16_t (*nextTag)(int32_t));
// The captions of the action's type when all share one that names a type,
// else "Argument 0:" to "Argument 4:".
void SHEET_ShowActionCaptions(QWidget* page, const GatheredText& action);
void SHEET_SetActionCaptions(QWidget* page, const EditorObjectType* type);
// Shows a gathered text, "<various>" when mixed; and tells that text apart.
void SHEET_ShowText(QLineEdit* edit, const GatheredText& text);
bool SHEET_IsVarious(const std::string& text);
// The action and the arguments as text fields of 31 bytes, named by their
// captions, for DLG_CheckTexts.
std::vector<TextLimit> SHEET_ActionTexts(QWidget* page, const ActionControls& controls);
