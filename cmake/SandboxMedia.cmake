# Lays out the test sandbox's Media folder: every entry links to the runtime root's media, but
# Textures/Backup, where the game writes its backup pictures, is a folder of the sandbox's own,
# so tests that run the game never write into the media they read.
# Called with -DSOURCE=<runtime Media> -DTARGET=<sandbox Media>.
if(IS_SYMLINK ${TARGET})
  file(REMOVE ${TARGET}) # the link of an earlier layout, never what it points at
endif()
file(MAKE_DIRECTORY ${TARGET}/Textures/Backup)
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(entry ${entries})
  if(entry STREQUAL "Textures")
    file(GLOB textures LIST_DIRECTORIES true RELATIVE ${SOURCE}/Textures ${SOURCE}/Textures/*)
    foreach(texture ${textures})
      if(NOT texture STREQUAL "Backup" AND NOT EXISTS ${TARGET}/Textures/${texture})
        file(CREATE_LINK ${SOURCE}/Textures/${texture} ${TARGET}/Textures/${texture} SYMBOLIC)
      endif()
    endforeach()
  elseif(NOT EXISTS ${TARGET}/${entry})
    file(CREATE_LINK ${SOURCE}/${entry} ${TARGET}/${entry} SYMBOLIC)
  endif()
endforeach()
