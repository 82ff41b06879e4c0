// What a page lacks of the POSIX calls the platform layer makes: no other
// program can be started (the pictures folder is then the home folder's, as
// on a desktop without xdg-user-dir), and the memory size is not known.
#include <errno.h>
#include <spawn.h>
#include <sys/sysinfo.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
  return ENOSYS;
}

extern "C" int sysinfo(struct sysinfo*) {
  errno = ENOSYS;
  return -1;
}
