# Debian's usual build hardening for the programs we ship (what lintian looks for): stack
# protector, fortified libc calls in optimised builds, read-only relocations bound at start-up.
# Left to the sanitizers in their own builds.
if(NOT PT_SANITIZE AND NOT PT_FUZZ)
  add_compile_options(-fstack-protector-strong
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
