// The type pages of the thing sheet's "Extended Properties" page: each type
// family answers the page's messages over the template's controls (edits
// 1189-1193 and 1197-1201, check boxes 1022-1024, 1144 and 1126, combo boxes
// 1125 and 1194-1196, captions 1203-1213, group box 1202). Types without a
// page of their own use the common page, which only shows the controls
// disabled.
#pragma once

#include "editor/model/object_type.h"

#include <string>

class QWidget;

// THINGPAGE_CHECK comes on OK before any page applies: a type page answers
// false for the first field it cannot apply, having named it with
// THINGPAGE_Refuse; nothing is applied then.
enum ThingPageMessage { THINGPAGE_INIT, THINGPAGE_CHECK, THINGPAGE_APPLY, THINGPAGE_RESET };

using ThingPageProc = bool (*)(QWidget* page, ThingPageMessage message);

// The field a type page refuses and what the mapper is told; taken (and
// forgotten) by the sheet.
void THINGPAGE_Refuse(QWidget* field, const std::string& text);
bool THINGPAGE_TakeRefusal(QWidget*& field, std::string& text);

// Builds the template's controls into the page.
void THINGPAGE_BuildTemplate(QWidget* page);
// Installs the page of a built-in type family (the light pages install
// theirs the same way); the common, sentry and spawner pages are there from
// the start.
void THINGPAGE_Register(BuiltinTypeId family, ThingPageProc proc);
// The page of a type: that of its nearest registered ancestor, else the
// common page.
ThingPageProc THINGPAGE_Find(const EditorObjectType* type);
bool THINGPAGE_Common(QWidget* page, ThingPageMessage message);
// Installs the pages of the four light families and of coronas.
void LIGHT_RegisterPropertyPages();
