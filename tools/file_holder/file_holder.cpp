// A Windows program that holds a file open as another program would (a backup or sync program,
// a log viewer), for the tests under Wine:
//   orgvizor-file-holder PATH SHARING SECONDS
// SHARING is none, read, readwrite or readwritedelete (the sharing modes granted to others).
// It opens the existing file for reading, prints "held" and keeps it open for SECONDS.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: orgvizor-file-holder PATH none|read|readwrite|readwritedelete SECONDS\n",
                   stderr);
        return 2;
    }
    DWORD share = 0;
    if (std::wcscmp(argv[2], L"read") == 0) {
        share = FILE_SHARE_READ;
    } else if (std::wcscmp(argv[2], L"readwrite") == 0) {
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    } else if (std::wcscmp(argv[2], L"readwritedelete") == 0) {
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    } else if (std::wcscmp(argv[2], L"none") != 0) {
        return 2;
    }
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open the file: error %lu\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) * 1000);
    CloseHandle(file);
    return 0;
}
