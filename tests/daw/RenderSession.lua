-- The DAW test's session, run by ardour7-lua: a stereo track that plays a signal into the plug-in,
-- its parameter titles written out, and the master bus exported. Settings come from the environment.
local function setting (name)
	local value = os.getenv (name)
	if not value then error ("missing " .. name) end
	return value
end

local function write_lines (path, lines)
	local file = assert (io.open (path, "w"))
	for _, line in ipairs (lines) do file:write (line, "\n") end
	file:close ()
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if not create_session (setting ("QM_SESSION_DIR"), "render", tonumber (setting ("QM_SAMPLE_RATE"))) then
	error ("cannot create the session")
end

-- Without QM_TEMPO_BPM the session keeps Ardour's default tempo.
local bpm = tonumber (os.getenv ("QM_TEMPO_BPM") or "")
if bpm then
	local map = Temporal.TempoMap.fetch_writable ()
	map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
	Temporal.TempoMap.update (map)
end

local track = Session:new_audio_track (2, 2, nil, 1, "Signal", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front ()
local player = ARDOUR.LuaAPI.new_luaproc (Session, "QM Test Signal Player")
if player:isnil () then error ("the signal player script was not found") end
track:add_processor_by_index (player, 0, nil, true)

local delay = ARDOUR.LuaAPI.new_plugin (Session, setting ("QM_PLUGIN_NAME"), ARDOUR.PluginType.VST3, "")
if delay:isnil () then
	local known = {}
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do table.insert (known, p.name) end
	error ("Ardour does not list the plug-in; it lists: " .. table.concat (known, ", "))
end
track:add_processor_by_index (delay, 1, nil, true)

local plugin = delay:to_insert ():plugin (0)
local titles = {}
for j = 0, plugin:parameter_count () - 1 do
	if plugin:parameter_is_input (j) then table.insert (titles, plugin:parameter_label (j)) end
end
write_lines (setting ("QM_PARAMETERS_FILE"), titles)

-- The length goes in last, so the player never sees a signal half written.
local shmem = player:to_insert ():plugin (0):to_luaproc ():shmem ()
local samples = shmem:to_float (2):array ()
local length = 0
for value in string.gmatch (setting ("QM_SIGNAL"), "[^,]+") do
	length = length + 1
	samples[length] = tonumber (value)
end
shmem:atomic_set_int (0, tonumber (setting ("QM_SIGNAL_AT")))
shmem:atomic_set_int (1, length)

local export = Session:simple_export ()
export:set_name ("render")
export:set_folder (setting ("QM_EXPORT_DIR"))
export:set_range (0, tonumber (setting ("QM_EXPORT_FRAMES")))
if not export:set_preset (setting ("QM_EXPORT_PRESET")) then error ("the export preset was not found") end
if not export:check_outputs () then error ("the session has nothing to export") end
if not export:run_export () then error ("the export failed") end

close_session ()
quit ()
