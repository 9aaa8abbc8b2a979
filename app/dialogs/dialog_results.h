#pragma once
// Results of dialogs and message boxes.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
