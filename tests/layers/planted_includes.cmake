# Plants one include at a time in a source tree of its own and runs the
# include check on it: each way around the layers is refused with its
# reason, and includes that keep to them pass.
#
#   cmake -DCHECK=<CheckIncludes.cmake> -DWORK=<scratch folder> -P planted_includes.cmake

set(failures "")

# Runs the check on a tree holding only `file` with the one `include` line;
# `expected` is the reason the check must give, or "" when it must accept.
function(plant file include expected)
  file(REMOVE_RECURSE ${WORK})
  get_filename_component(folder ${WORK}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${WORK}/${file} "// planted\n${include}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCES=${WORK} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "\n" " " said "${output}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      list(APPEND failures "${file}: ${include} was refused: ${said}")
    endif()
  else()
    string(FIND "${output}" "${file}:2: ${include}: ${expected}" found)
    if(status EQUAL 0 OR found EQUAL -1)
      list(APPEND failures "${file}: ${include} was not refused as \"${expected}\": ${said}")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(relative "a header named relatively")
set(no_folder "a header without its folder")
set(system "the system's headers (POSIX, X, iconv...) only in")

# Up a layer and sideways, named from src/: the compiler refuses these as
# well, and so does the check.
plant(model/entry_line.cpp "#include \"app/form1.h\"" "model/ may not use app/")
plant(capture/folder_scan.cpp "#include \"results/report.h\"" "capture/ may not use results/")
plant(platform/files/file_system.cpp "#include \"platform/toolkit/forms.h\""
      "platform/files/ may not use platform/toolkit/")
# Named relatively or without the folder: the compiler finds these beside
# the including file.
plant(compare/comparison.cpp "#include \"../app/form1.h\"" "${relative}")
plant(model/entry_line.cpp "#include \"../compare/environment_reader.h\"" "${relative}")
plant(capture/folder_scan.cpp "#include \"../results/report.h\"" "${relative}")
plant(compare/environment_reader.cpp "#include \"./comparison_dialog.h\"" "${relative}")
plant(compare/environment_reader.cpp "#include \"comparison_dialog.h\"" "${no_folder}")
# The system and Qt above the platform, and Qt in a room without it.
plant(model/entry_line.cpp "#include <unistd.h>" "${system}")
plant(compare/comparison.cpp "#include <sys/stat.h>" "${system}")
plant(results/report.cpp "#include <stdio.h>" "${system}")
plant(compare/comparison.cpp "#include <QWidget>" "Qt only in")
plant(platform/files/file_system.cpp "#include <QtCore/QFile>" "Qt only in")
plant(platform/lists/line_list.cpp "#include <unistd.h>" "${system}")
# What keeps to the layers passes.
plant(model/entry_line.cpp "#include \"platform/text/text_codec.h\"" "")
plant(model/entry_line.cpp "#include \"model/environment_table.h\"" "")
plant(compare/comparison.cpp "#include <string_view>" "")
plant(platform/files/file_system.cpp "#include <sys/stat.h>" "")
plant(platform/toolkit/forms.cpp "#include <QWidget>" "")

file(REMOVE_RECURSE ${WORK})
if(failures)
  list(JOIN failures "\n  " listed)
  message(FATAL_ERROR "The include check let a way around the layers through, or refused a good include:\n  ${listed}")
endif()
