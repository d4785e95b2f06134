#pragma once
// Numbers of the resources built into the program (resources/<type>/<number>_<name>.<ext>).

// Strings.
constexpr int kStringAppTitle = 103;  // also the window class name; at most 40 characters
constexpr int kStringVersion = 104;

// Window icons and the program editor's window.
constexpr int kIconProgram = 131;
constexpr int kDialogProgramEditor =
    332;  // key and value lines: title, width, height, edit, menu, icon
constexpr int kMenuProgramEditor = 333;  // "<command id> <label>" lines
constexpr int kIconProgramEditor = 334;

// Texts.
constexpr int kTextAbout = 175;
constexpr int kTextKeys = 176;
constexpr int kTextLanguageHelp = 326;  // entries between lines of '=', one per keyword 1..79

// Pictures.
constexpr int kBitmapSplash = 171;  // 350 x 260; the status strip is (0, 240)-(180, 260)
constexpr int kRcdataStartPicture = 173;
constexpr int kBitmapKnob = 174;
constexpr int kBitmapQuestion = 177;
constexpr int kBitmapInformation = 178;
constexpr int kBitmapSpeechOn = 343;
constexpr int kBitmapSpeechOff = 344;
constexpr int kBitmapMusicOn = 350;
constexpr int kBitmapMusicOff = 351;

// Icons of the scene-edit toolbar, top to bottom.
constexpr int kSceneEditIcons[16] = {313, 314, 316, 317, 318, 319, 320, 321,
                                     307, 323, 322, 324, 342, 315, 349, 325};
// Icons of the Tools toolbar, top to bottom.
constexpr int kToolsIcons[16] = {401, 402, 403, 404, 405, 406, 407, 408,
                                 409, 410, 411, 412, 413, 414, 415, 416};
// Icons of the program debugger's buttons, left to right.
constexpr int kDebuggerIcons[9] = {421, 422, 423, 424, 425, 426, 427, 428, 429};

// Shader pairs as (vertex, pixel) GLSL sources: depth into the shadow map, lit with the shadow
// map, lit without it, the ground with the reflection picture, the ground as the sky box's floor.
constexpr int kShaderPairResources[5][2] = {
    {217, 218}, {268, 267}, {331, 330}, {345, 346}, {347, 348}};
