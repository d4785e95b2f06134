#pragma once
// Result codes of device and file calls, with the values and names the log has always used.

#include <cstdint>

using Result = int32_t;

constexpr Result RESULT_OK = 0;
constexpr Result S_FALSE_RESULT = 1;
constexpr Result E_FAIL_RESULT = static_cast<Result>(0x80004005u);
constexpr Result E_OUTOFMEMORY_RESULT = static_cast<Result>(0x8007000Eu);
constexpr Result E_INVALIDARG_RESULT = static_cast<Result>(0x80070057u);
constexpr Result E_NOTIMPL_RESULT = static_cast<Result>(0x80004001u);
constexpr Result D3DERR_INVALIDCALL_RESULT = static_cast<Result>(0x8876086Cu);
constexpr Result D3DERR_NOTAVAILABLE_RESULT = static_cast<Result>(0x8876086Au);
constexpr Result D3DERR_OUTOFVIDEOMEMORY_RESULT = static_cast<Result>(0x8876017Cu);
constexpr Result D3DERR_DEVICELOST_RESULT = static_cast<Result>(0x88760868u);
constexpr Result D3DERR_DEVICENOTRESET_RESULT = static_cast<Result>(0x88760869u);
constexpr Result D3DERR_NOTFOUND_RESULT = static_cast<Result>(0x88760866u);
constexpr Result D3DERR_WRONGTEXTUREFORMAT_RESULT = static_cast<Result>(0x88760818u);
constexpr Result D3DERR_DRIVERINTERNALERROR_RESULT = static_cast<Result>(0x88760827u);
constexpr Result D3DXERR_INVALIDDATA_RESULT = static_cast<Result>(0x88760B59u);

// The symbolic name of a code ("E_FAIL", "D3DERR_INVALIDCALL"), or "Unknown".
const char* result_name(Result result);
