# The layers' include roots: code of a lower layer that includes a higher one does not build.
# Each probe includes a header of its own layer, which must be found, and then one of a layer
# above, which must not; the compiler is run with exactly the include roots the layer exports.
set(layerProbes
    "platform|platform/platform.h|analysis/image.h"
    "analysis|analysis/image.h|ui/texts.h"
    "extractor|romfs.h|ui/texts.h"
    "collection|collection/scan.h|ui/texts.h"
    "ui_core|ui/texts.h|resource.h")  # the resources are the Win32 shell's alone
foreach(probe IN LISTS layerProbes)
  string(REPLACE "|" ";" probe "${probe}")
  list(GET probe 0 layer)
  list(GET probe 1 own)
  list(GET probe 2 above)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/layers/${layer}Probe.cpp)
  file(WRITE ${source} "#include \"${own}\"\n#include \"${above}\"\n")
  add_test(NAME layers.${layer}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
                   "-I$<JOIN:$<TARGET_PROPERTY:${layer},INTERFACE_INCLUDE_DIRECTORIES>,;-I>" ${source}
           COMMAND_EXPAND_LISTS)
  set_tests_properties(layers.${layer} PROPERTIES TIMEOUT 30
    PASS_REGULAR_EXPRESSION "${above}: No such file")
endforeach()
