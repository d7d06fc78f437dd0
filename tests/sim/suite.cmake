# The simulators' own tests. Their status documents also go through the
# program's own decoder whenever the tenant library is part of the build.
if(TARGET velbrin_tenant)
  target_link_libraries(test_sim PRIVATE velbrin_tenant)
  target_compile_definitions(test_sim PRIVATE VELBRIN_SIM_WITH_TENANT=1)
endif()
# The executables are tested as scripts/run uses them.
add_dependencies(test_sim velbrin-agent-sim velbrin-platform-sim)
target_compile_definitions(test_sim PRIVATE
  VELBRIN_AGENT_SIM_BIN="$<TARGET_FILE:velbrin-agent-sim>"
  VELBRIN_PLATFORM_SIM_BIN="$<TARGET_FILE:velbrin-platform-sim>")
# End-to-end tests drive the program's own state objects against both simulators.
foreach(lib velbrin_owner velbrin_windows velbrin_update)
  if(TARGET ${lib})
    target_link_libraries(test_sim PRIVATE ${lib})
  endif()
endforeach()
