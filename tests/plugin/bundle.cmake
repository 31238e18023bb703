# The block processing heard through the shipped bundle, driven by our own host.
if(TARGET quellmoor_delay_module)
  qm_add_test(block_processing_bundle_tests SOURCES BlockProcessingBundleTest.cpp LIBS vst3host)
  target_include_directories(block_processing_bundle_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/tools)
  target_compile_definitions(block_processing_bundle_tests PRIVATE QM_BUNDLE_PATH="${QM_BUNDLE_DIR}")
  add_dependencies(block_processing_bundle_tests quellmoor_delay_module)
endif()
