-- Run by ardour7-lua (Ardour's headless Lua session tool) for tests/e2e/test_ardour.py:
--   make FOLDER NAME URI PRESET TEMPOS SECONDS
--     a new 48 kHz session with a MIDI track whose instrument is the plugin URI, its state
--     from the LV2 preset labelled PRESET, and the tempo map TEMPOS ("120" or "120,3:90":
--     BPM from bar 1, then BPM from the bar before the colon); prints what Ardour made of
--     the plugin and the frame its tempo map gives each sixteenth (4 to the beat) of the
--     first SECONDS, and saves the session.
--   export FOLDER NAME OUT PRESET_ID FRAMES
--     loads the session and exports frames 0 to FRAMES of its master bus into the folder OUT
--     with the export preset PRESET_ID.
-- Lines start with a word saying what they tell; "done" ends a run that went well.

local RATE = 48000
local mode = arg[1]

local function print_flushed(...)
	print(...)
	io.stdout:flush()
end

-- Ardour 7.3 now and then corrupts its heap while it exports and aborts when the session is
-- torn down (seen with no plugin in the session at all); everything has been written by then.
local function leave()
	print_flushed("done")
	os.exit(0, false)
end

if mode == "make" then
	local folder, name, uri, preset, tempos, seconds = arg[2], arg[3], arg[4], arg[5], arg[6], tonumber(arg[7])
	assert(create_session(folder, name, RATE), "Ardour could not make the session")

	local info = nil
	for p in ARDOUR.LuaAPI.list_plugins():iter() do
		if p.unique_id == uri then
			info = p
			print_flushed("listed", p.unique_id, p.type == ARDOUR.PluginType.LV2, p:is_instrument(),
				p.n_inputs:n_midi(), p.n_outputs:n_audio())
		end
	end
	assert(info, "Ardour does not list " .. uri)

	local map = Temporal.TempoMap.fetch_writable()
	for item in string.gmatch(tempos, "[^,]+") do
		local bar, bpm = string.match(item, "^(%d+):([%d.]+)$")
		if not bar then
			bar, bpm = 1, item
		end
		bar, bpm = tonumber(bar), tonumber(bpm)
		-- 4/4 throughout: a bar is four quarters.
		map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t.from_ticks(Temporal.ticks_per_beat * 4 * (bar - 1)))
	end
	Temporal.TempoMap.update(map)
	map = nil

	local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
		ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Drums",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	assert(tracks:size() == 1, "Ardour made no MIDI track")
	local track = tracks:front()
	local insert = track:nth_plugin(0):to_insert()
	local plugin = insert:plugin(0)
	print_flushed("instrument", plugin:unique_id(), insert:natural_input_streams():n_midi(),
		insert:natural_output_streams():n_audio(), insert:output_streams():n_audio(), track:n_outputs():n_audio())
	-- Where each of the plugin's audio outputs goes among the track's; -1 for none.
	local outputs = insert:output_map(0)
	for i = 0, insert:natural_output_streams():n_audio() - 1 do
		local to = outputs:get(ARDOUR.DataType("audio"), i)
		print_flushed("output", i, to < track:n_outputs():n_audio() and to or -1)
	end
	for i = 0, plugin:parameter_count() - 1 do
		if plugin:parameter_is_control(i) and plugin:parameter_is_input(i) then
			local _, described = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
			local d = described[2]
			print_flushed("control", i, d.lower, d.upper, d.normal, plugin:parameter_label(i))
		end
	end

	local record = plugin:preset_by_label(preset)
	assert(record and record.valid, "Ardour has no preset " .. preset .. " of the plugin")
	print_flushed("preset", record.uri, plugin:load_preset(record))

	local read = Temporal.TempoMap.read()
	local step = 0
	while true do
		local at = Temporal.timepos_t.from_ticks(Temporal.ticks_per_beat * step / 4)
		local frame = read:sample_at(at)
		if frame >= seconds * RATE then
			break
		end
		local bbt = read:bbt_at(at)
		print_flushed("step", step, frame, bbt.bars, bbt.beats, bbt.ticks)
		step = step + 1
	end
	read = nil

	Session:save_state("", false, false, false, false, false)
	leave()
elseif mode == "export" then
	local folder, name, out, preset, frames = arg[2], arg[3], arg[4], arg[5], tonumber(arg[6])
	assert(load_session(folder, name), "Ardour could not load the session")
	local export = Session:simple_export()
	export:set_folder(out)
	export:set_range(0, frames)
	assert(export:set_preset(preset), "Ardour has no export preset " .. preset)
	assert(export:run_export(), "Ardour's export failed")
	leave()
else
	error("unknown mode " .. tostring(mode))
end
