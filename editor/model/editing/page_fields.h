// The number fields of the thing sheet's pages, checked before anything is
// set: a field whose text does not read as a number, or that lies outside
// what its value can hold, is refused with a sentence that names the field,
// what was typed and what the field takes.
#pragma once

#include <string>

// A refused field: its place on its page (-1: none refused) and what the
// mapper is told.
struct PageRefusal {
    int field = -1;
    std::string text;
};

// What a field takes: a number (or a whole number) from low to high.
struct FieldRange {
    const char* name; // as the page's caption names it, without its colon
    double low, high;
    bool whole;
};

// Whether the whole text (blanks around it aside) reads as a finite number.
bool PAGEFIELD_Number(const std::string& text, double& value);
// "Red takes a number from 0 to 1."
std::string PAGEFIELD_Takes(const FieldRange& range);
// The refusal of a field: the format (with the field's name and the typed
// text, in that order) followed by what the field takes.
PageRefusal PAGEFIELD_Refuse(int field, const FieldRange& range, const char* format, const std::string& typed);
// The typed text's value, or false with the refusal filled in.
bool PAGEFIELD_Check(int field, const FieldRange& range, const std::string& typed, double& value,
                     PageRefusal& refusal);
