/* A small Windows installer for the end-to-end tests, run under Wine.
 *
 *   setup prepare   lays down what an earlier version of the application left
 *                   and removes what this version installs
 *   setup install   installs: adds a file to the System folder and one to the
 *                   Windows folder, grows one file, re-dates another and
 *                   removes one the earlier version made
 *   setup install-later
 *                   starts a second process of itself that waits until this
 *                   one has ended and then installs, and ends at once
 *
 * Each step that succeeds ends by writing "<step> done" into C:\setup-done.txt
 * (install-later in its second process),
 * outside the folders a capture records.
 *
 * Every file it writes gets a fixed last-write time (UTC), so that what a
 * capture records of it is known in advance. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

enum Folder { WINDOWS_FOLDER, SYSTEM_FOLDER };

static void PathOf(enum Folder folder, const char* name, char* path) {
  UINT length = folder == WINDOWS_FOLDER ? GetWindowsDirectoryA(path, MAX_PATH) : GetSystemDirectoryA(path, MAX_PATH);
  snprintf(path + length, MAX_PATH - length, "\\%s", name);
}

static int SetTime(HANDLE file, WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME utc = {year, month, 0, day, hour, minute, second, 0};
  FILETIME time;
  return SystemTimeToFileTime(&utc, &time) && SetFileTime(file, NULL, NULL, &time);
}

/* Writes `size` bytes of `fill` (replacing the file) with the given time. */
static int Put(enum Folder folder, const char* name, DWORD size, char fill, WORD year, WORD month, WORD day, WORD hour,
               WORD minute, WORD second) {
  char path[MAX_PATH], bytes[4096];
  DWORD written = 0;
  int ok;
  HANDLE file;
  PathOf(folder, name, path);
  file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE || size > sizeof bytes) return 0;
  memset(bytes, fill, size);
  ok = WriteFile(file, bytes, size, &written, NULL) && written == size &&
       SetTime(file, year, month, day, hour, minute, second);
  return CloseHandle(file) && ok;
}

static int Redate(enum Folder folder, const char* name, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                  WORD second) {
  char path[MAX_PATH];
  int ok;
  HANDLE file;
  PathOf(folder, name, path);
  file = CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  ok = SetTime(file, year, month, day, hour, minute, second);
  return CloseHandle(file) && ok;
}

static int Remove(enum Folder folder, const char* name) {
  char path[MAX_PATH];
  PathOf(folder, name, path);
  return DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

static int Prepare(void) {
  return Put(WINDOWS_FOLDER, "tinyapp-old.ini", 10, 'o', 2001, 2, 3, 4, 5, 6) &&
         Put(SYSTEM_FOLDER, "tinyapp-size.dll", 100, 's', 2002, 3, 4, 5, 6, 7) &&
         Put(SYSTEM_FOLDER, "tinyapp-date.dll", 50, 'd', 2003, 4, 5, 6, 7, 8) &&
         Remove(SYSTEM_FOLDER, "tinyapp32.dll") && Remove(WINDOWS_FOLDER, "tinyapp.ini");
}

static int Install(void) {
  return Put(SYSTEM_FOLDER, "tinyapp32.dll", 4096, 'x', 2005, 6, 7, 8, 9, 10) &&
         Put(WINDOWS_FOLDER, "tinyapp.ini", 24, 'i', 2005, 6, 7, 8, 9, 10) &&
         Put(SYSTEM_FOLDER, "tinyapp-size.dll", 200, 's', 2002, 3, 4, 5, 6, 7) &&
         Redate(SYSTEM_FOLDER, "tinyapp-date.dll", 2004, 5, 6, 7, 8, 9) && Remove(WINDOWS_FOLDER, "tinyapp-old.ini");
}

/* Starts "setup after <this process's id>" and does not wait for it. */
static int StartLaterInstall(void) {
  char self[MAX_PATH], command[MAX_PATH + 32];
  STARTUPINFOA startup;
  PROCESS_INFORMATION started;
  DWORD length = GetModuleFileNameA(NULL, self, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return 0;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  snprintf(command, sizeof command, "\"%s\" after %lu", self, GetCurrentProcessId());
  if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &started)) return 0;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return 1;
}

/* Waits until the process that started this one has ended, then installs. */
static int InstallAfter(const char* starter) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, strtoul(starter, NULL, 10));
  if (process != NULL) {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
  return Install();
}

/* The step's own mark that it finished, its last write. */
static int MarkDone(const char* step) {
  char text[64];
  DWORD written = 0;
  int ok;
  HANDLE file = CreateFileA("C:\\setup-done.txt", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  snprintf(text, sizeof text, "%s done\n", step);
  ok = WriteFile(file, text, (DWORD)strlen(text), &written, NULL) && written == strlen(text);
  return CloseHandle(file) && ok;
}

int main(int argc, char** argv) {
  int ok;
  if (argc == 2 && strcmp(argv[1], "install-later") == 0) {
    ok = StartLaterInstall();
  } else if (argc == 3 && strcmp(argv[1], "after") == 0) {
    ok = InstallAfter(argv[2]) && MarkDone("install-later");
  } else {
    ok = argc == 2 && (strcmp(argv[1], "prepare") == 0 ? Prepare() : strcmp(argv[1], "install") == 0 && Install()) &&
         MarkDone(argv[1]);
  }
  if (!ok) fprintf(stderr, "setup: usage: setup prepare|install|install-later (failed: error %lu)\n", GetLastError());
  return ok ? 0 : 1;
}
