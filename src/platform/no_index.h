#pragma once
// The index that names nothing: no row, body, joint, light, label or variable. Tables keep it
// where an entry may be absent; file formats that store -1 read and write the same number.

constexpr int kNoIndex = -1;
