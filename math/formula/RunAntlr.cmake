# Runs the ANTLR 3 tool on the formula grammar.
# cmake -DANTLR3=<tool> -DGRAMMAR=<.g> -DLIB_DIR=<dir of .tokens> -DOUTPUT_DIR=<dir> -P RunAntlr.cmake
#
# The tool's StringTemplate library prints a flood of harmless "template error"
# warnings for optional template attributes; they are dropped, everything else
# the tool says is shown, and a failure of the tool fails the build.
file(MAKE_DIRECTORY ${OUTPUT_DIR})
execute_process(
  COMMAND ${ANTLR3} -lib ${LIB_DIR} -o ${OUTPUT_DIR} -fo ${OUTPUT_DIR} ${GRAMMAR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
string(REGEX REPLACE "warning\\(24\\): +template error:[^\n]*\n?" "" output "${output}")
string(STRIP "${output}" output)
if(output)
  message("${output}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "antlr3 failed on ${GRAMMAR} (${result})")
endif()
foreach(generated FormulaLexer.c FormulaLexer.h FormulaParser.c FormulaParser.h)
  if(NOT EXISTS ${OUTPUT_DIR}/${generated})
    message(FATAL_ERROR "antlr3 did not write ${OUTPUT_DIR}/${generated}")
  endif()
endforeach()
