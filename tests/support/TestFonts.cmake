# The tests see only the fonts that tools/install-deps.sh installs
# (fonts-liberation2, fonts-dejavu-core; for characters outside the basic plane
# in PDFs, a mathematical face of fonts-dejavu-extra and fonts-symbola's emoji):
# links to them in a folder of their own, shown by a fontconfig file of their
# own. tst_fonts checks both.
set(VELMAR_TEST_FONT_DIR ${CMAKE_BINARY_DIR}/test-fonts/files)
set(VELMAR_TEST_FONT_CACHE ${CMAKE_BINARY_DIR}/test-fonts/cache)
set(VELMAR_TEST_FONTCONFIG ${CMAKE_BINARY_DIR}/test-fonts/fonts.conf)

file(GLOB velmar_test_fonts /usr/share/fonts/truetype/liberation2/*.ttf)
foreach(f DejaVuSans DejaVuSans-Bold DejaVuSansMono DejaVuSansMono-Bold DejaVuSerif DejaVuSerif-Bold)
  list(APPEND velmar_test_fonts /usr/share/fonts/truetype/dejavu/${f}.ttf)
endforeach()
list(APPEND velmar_test_fonts /usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf
     /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf)

file(REMOVE_RECURSE ${VELMAR_TEST_FONT_DIR})
file(MAKE_DIRECTORY ${VELMAR_TEST_FONT_DIR} ${VELMAR_TEST_FONT_CACHE})
foreach(f ${velmar_test_fonts})
  if(EXISTS ${f})
    get_filename_component(n ${f} NAME)
    file(CREATE_LINK ${f} ${VELMAR_TEST_FONT_DIR}/${n} SYMBOLIC)
  else()
    message(WARNING "${f} is missing: run tools/install-deps.sh --test")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/fonts.conf.in ${VELMAR_TEST_FONTCONFIG} @ONLY)
