# The audio thread's block processing and the repeats model, on top of the signal-processing classes.
target_sources(dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BlockProcessor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RepeatsSimulator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RepeatsWorker.cpp
)
find_package(Threads REQUIRED)
target_link_libraries(dsp PUBLIC Threads::Threads)
