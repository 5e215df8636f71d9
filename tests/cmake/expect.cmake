# For the -P scripts of the install and package tests.

# Fails unless the lists FOUND and EXPECTED hold the same entries, in any
# order, showing both under the heading WHAT; a fourth argument, if given,
# is shown after them (such as the output of the command that made FOUND).
function(railshow_expect_same_entries what found expected)
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found_text "${found}")
    string(REPLACE ";" "\n  " expected_text "${expected}")
    set(detail "")
    if(ARGC GREATER 3)
      set(detail "\n${ARGV3}")
    endif()
    message(FATAL_ERROR "${what}:\n  ${found_text}\nexpected:\n  ${expected_text}${detail}")
  endif()
endfunction()

# Fails unless FILE has the same bytes as ORIGINAL, the file it was made
# from; SHOWN names FILE in the message.
function(railshow_expect_same_file file original shown)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${file}" "${original}"
    RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${shown} is not ${original}")
  endif()
endfunction()
