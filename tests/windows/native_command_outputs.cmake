# Runs the native build's dampmatch on the files the Windows command tests
# use, in FIXTURES, and keeps what it printed and its exit status in OUT:
# NAME.out, NAME.err, NAME.status.
# The curves and loops runs are made with the main library and, named
# NAME_mkz and NAME_gqh, with --library mkz and gqh. The site analysis of
# EXAMPLES/profile.toml writes its result files into OUT/site.
#   cmake -DNATIVE=build/default/dampmatch -DFIXTURES=tests/cli/fixtures -DEXAMPLES=examples -DOUT=dir
#         -P native_command_outputs.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
function(run name)
  execute_process(COMMAND ${NATIVE} ${ARGN} WORKING_DIRECTORY ${FIXTURES}
    OUTPUT_FILE ${OUT}/${name}.out ERROR_FILE ${OUT}/${name}.err RESULT_VARIABLE status)
  file(WRITE ${OUT}/${name}.status "${status}")
endfunction()
run(check_example check example_rows.csv)
run(check_warnings check damping_overshoot.csv)
run(check_errors check strain_not_increasing.csv)
run(curves_csv curves --csv example_rows.csv)
run(loops_csv loops example_rows.csv --csv --amplitudes 0.01,0.1,1)
foreach(library mkz gqh)
  run(curves_csv_${library} curves --library ${library} --csv example_rows.csv)
  run(loops_csv_${library} loops --library ${library} example_rows.csv --csv --amplitudes 0.01,0.1,1)
endforeach()
run(site site ${EXAMPLES}/profile.toml --out ${OUT}/site)
