# cmake --install: the command-line host and its module for capture files,
# the plug-in (rokina.so for `rokina --plugin`, or rokina.auf in the Windows
# tree), the VapourSynth plugin
# when this tree builds it, the manual page and the documents, under the usual
# folders of the prefix. Included once every program's folder has been added.
include(GNUInstallDirs)

if(TARGET rokina)
  install(TARGETS rokina RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET rokina_media)
  # rokina finds it beside itself as ../lib/rokina/, whatever the prefix's libdir.
  install(TARGETS rokina_media LIBRARY DESTINATION lib/rokina)
endif()
if(TARGET rokina-plot)
  install(TARGETS rokina-plot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET rokina_plugin)
  install(TARGETS rokina_plugin LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/rokina
    RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/rokina)
endif()
if(TARGET rokina_vapoursynth)
  # Where VapourSynth of the same prefix looks for plugins it loads by itself.
  install(TARGETS rokina_vapoursynth LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vapoursynth)
endif()
if(ROKINA_MAN_PAGE)
  install(FILES ${ROKINA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pages the README links to, with their pictures, beside it as in the sources.
file(GLOB rokina_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${rokina_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
