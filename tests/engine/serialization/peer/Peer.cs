// The save records of the original game, declared as the game declares them, and a
// command-line front end to the runtime's own binary formatter, so the tests can check
// that files go both ways between it and the engine's reader and writer.
//
//   read FILE                  deserialize FILE, print it as JSON (the shape of the .json fixtures)
//   write TYPE JSONFILE OUT    build a TYPE from the JSON and serialize it to OUT
//   dict N OUT                 serialize a Dictionary<int,int> holding 0..N-1 -> i*i
//   nulls OUT                  serialize a string[] with runs of 1, 2, 255 and 300 nulls
//   emptylist OUT              serialize a List<int>[] of two lists that never held anything
//
// Compiled by the tests into an assembly called Fernhollow, version 0.0.0.0, so the
// library name in its files is the game's.

using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class ScoreData {
  public int highScore { get; set; }
  public int highLevel { get; set; }
}

[Serializable]
public class LeaderBoardData {
  public int uploadedBestScore { get; set; }
  public int UploadedMaxLevel { get; set; }
}

[Serializable]
public class PlayLaterData {
  public int currentScore;
  public int bonusScore;
  public int fillScore;
  public int level;
  public int lastPlayedGridX;
  public int nextTargetScore;
  public int scoreAddedToNextTarget;
  public int health;
  public string lastPlayedWorldID = "";
  public List<int> nextAppearanceOfCollectables = new List<int>();
  public Dictionary<string, Dictionary<int, int>> targetScoreReachedPerGrid = new Dictionary<string, Dictionary<int, int>>();
  public Dictionary<string, List<int>> unlockedWorldsAndGridX = new Dictionary<string, List<int>>();
}

public class MyRemoteConfigScript {
  [Serializable]
  public class MyRemoteConfigValues {
    public string state;
    public string content;
    public string extras;
  }

  [Serializable]
  public class MyAllRemoteConfigData {
    public long last_date;
    public MyRemoteConfigValues disable_save_progress_option;
    public MyRemoteConfigValues config_version;
    public MyRemoteConfigValues other_data;
    public MyRemoteConfigValues any_announcement;
    public MyRemoteConfigValues promote_new_app;
    public MyRemoteConfigValues request_rating;
    public MyRemoteConfigValues disable_remote_config_comm;
    public MyRemoteConfigValues disable_leaderboard;
    public MyRemoteConfigValues hide_dev_quotes;
    public MyRemoteConfigValues hide_developer_twt;
    public MyRemoteConfigValues hide_developer_yt;
    public MyRemoteConfigValues force_update;
    public MyRemoteConfigValues mute_all_sounds;
    public MyRemoteConfigValues is_new_app_version_available;
    public MyRemoteConfigValues disable_firebase_custom_logger;
    public MyRemoteConfigValues disable_screenshot_sharing;
    public MyRemoteConfigValues leaderboard_fetch_limit;
  }
}

// A small JSON reader: objects keep their key order, numbers stay long.
static class Json {
  public static object Parse(string text) {
    int pos = 0;
    object v = Value(text, ref pos);
    return v;
  }

  static void Skip(string s, ref int p) {
    while (p < s.Length && char.IsWhiteSpace(s[p])) p++;
  }

  static object Value(string s, ref int p) {
    Skip(s, ref p);
    char c = s[p];
    if (c == '{') {
      var obj = new List<KeyValuePair<string, object>>();
      p++;
      Skip(s, ref p);
      if (s[p] == '}') { p++; return obj; }
      while (true) {
        Skip(s, ref p);
        string key = Str(s, ref p);
        Skip(s, ref p);
        p++;  // ':'
        obj.Add(new KeyValuePair<string, object>(key, Value(s, ref p)));
        Skip(s, ref p);
        if (s[p++] == '}') return obj;
      }
    }
    if (c == '[') {
      var list = new List<object>();
      p++;
      Skip(s, ref p);
      if (s[p] == ']') { p++; return list; }
      while (true) {
        list.Add(Value(s, ref p));
        Skip(s, ref p);
        if (s[p++] == ']') return list;
      }
    }
    if (c == '"') return Str(s, ref p);
    if (s.Substring(p).StartsWith("null")) { p += 4; return null; }
    int start = p;
    while (p < s.Length && (char.IsDigit(s[p]) || s[p] == '-')) p++;
    return long.Parse(s.Substring(start, p - start), CultureInfo.InvariantCulture);
  }

  static string Str(string s, ref int p) {
    var sb = new StringBuilder();
    p++;  // opening quote
    while (s[p] != '"') {
      if (s[p] == '\\') {
        p++;
        char e = s[p++];
        if (e == 'n') sb.Append('\n');
        else if (e == 't') sb.Append('\t');
        else if (e == 'u') { sb.Append((char)Convert.ToInt32(s.Substring(p, 4), 16)); p += 4; }
        else sb.Append(e);
      } else {
        sb.Append(s[p++]);
      }
    }
    p++;
    return sb.ToString();
  }

  public static string Quote(string v) {
    if (v == null) return "null";
    var sb = new StringBuilder("\"");
    foreach (char c in v) {
      if (c == '"' || c == '\\') sb.Append('\\').Append(c);
      else if (c == '\n') sb.Append("\\n");
      else if (c < 0x20) sb.Append("\\u00").Append(((int)c).ToString("x2"));
      else sb.Append(c);
    }
    return sb.Append('"').ToString();
  }
}

static class Peer {
  static string Ints(IEnumerable<int> items) {
    var parts = new List<string>();
    foreach (int i in items) parts.Add(i.ToString(CultureInfo.InvariantCulture));
    return "[" + string.Join(",", parts) + "]";
  }

  static string Values(MyRemoteConfigScript.MyRemoteConfigValues v) {
    if (v == null) return "null";
    return "{\"state\":" + Json.Quote(v.state) + ",\"content\":" + Json.Quote(v.content) + ",\"extras\":" +
           Json.Quote(v.extras) + "}";
  }

  static string ToJson(object root) {
    var score = root as ScoreData;
    if (score != null) return "{\"highScore\":" + score.highScore + ",\"highLevel\":" + score.highLevel + "}";
    var lb = root as LeaderBoardData;
    if (lb != null) return "{\"uploadedBestScore\":" + lb.uploadedBestScore + ",\"UploadedMaxLevel\":" + lb.UploadedMaxLevel + "}";
    var p = root as PlayLaterData;
    if (p != null) {
      var sb = new StringBuilder();
      sb.Append("{\"currentScore\":").Append(p.currentScore).Append(",\"bonusScore\":").Append(p.bonusScore)
        .Append(",\"fillScore\":").Append(p.fillScore).Append(",\"level\":").Append(p.level)
        .Append(",\"lastPlayedGridX\":").Append(p.lastPlayedGridX).Append(",\"nextTargetScore\":").Append(p.nextTargetScore)
        .Append(",\"scoreAddedToNextTarget\":").Append(p.scoreAddedToNextTarget).Append(",\"health\":").Append(p.health)
        .Append(",\"lastPlayedWorldID\":").Append(Json.Quote(p.lastPlayedWorldID))
        .Append(",\"nextAppearanceOfCollectables\":").Append(Ints(p.nextAppearanceOfCollectables))
        .Append(",\"targetScoreReachedPerGrid\":{");
      bool first = true;
      foreach (var world in p.targetScoreReachedPerGrid) {
        if (!first) sb.Append(',');
        first = false;
        sb.Append(Json.Quote(world.Key)).Append(":{");
        bool firstGrid = true;
        foreach (var grid in world.Value) {
          if (!firstGrid) sb.Append(',');
          firstGrid = false;
          sb.Append('"').Append(grid.Key).Append("\":").Append(grid.Value);
        }
        sb.Append('}');
      }
      sb.Append("},\"unlockedWorldsAndGridX\":{");
      first = true;
      foreach (var world in p.unlockedWorldsAndGridX) {
        if (!first) sb.Append(',');
        first = false;
        sb.Append(Json.Quote(world.Key)).Append(':').Append(Ints(world.Value));
      }
      return sb.Append("}}").ToString();
    }
    var rc = root as MyRemoteConfigScript.MyAllRemoteConfigData;
    if (rc != null) {
      var sb = new StringBuilder("{\"last_date\":" + rc.last_date.ToString(CultureInfo.InvariantCulture));
      foreach (var f in typeof(MyRemoteConfigScript.MyAllRemoteConfigData).GetFields()) {
        if (f.Name == "last_date") continue;
        sb.Append(',').Append(Json.Quote(f.Name)).Append(':')
          .Append(Values((MyRemoteConfigScript.MyRemoteConfigValues)f.GetValue(rc)));
      }
      return sb.Append('}').ToString();
    }
    return "\"unknown root " + root.GetType().FullName + "\"";
  }

  static object Build(string type, object json) {
    var fields = (List<KeyValuePair<string, object>>)json;
    var map = new Dictionary<string, object>();
    foreach (var kv in fields) map[kv.Key] = kv.Value;
    switch (type) {
      case "ScoreData":
        return new ScoreData { highScore = (int)(long)map["highScore"], highLevel = (int)(long)map["highLevel"] };
      case "LeaderBoardData":
        return new LeaderBoardData { uploadedBestScore = (int)(long)map["uploadedBestScore"],
                                     UploadedMaxLevel = (int)(long)map["UploadedMaxLevel"] };
      case "PlayLaterData": {
        // World ids are the game's constant strings, so one object wherever they appear.
        var p = new PlayLaterData();
        p.currentScore = (int)(long)map["currentScore"];
        p.bonusScore = (int)(long)map["bonusScore"];
        p.fillScore = (int)(long)map["fillScore"];
        p.level = (int)(long)map["level"];
        p.lastPlayedGridX = (int)(long)map["lastPlayedGridX"];
        p.nextTargetScore = (int)(long)map["nextTargetScore"];
        p.scoreAddedToNextTarget = (int)(long)map["scoreAddedToNextTarget"];
        p.health = (int)(long)map["health"];
        p.lastPlayedWorldID = string.Intern((string)map["lastPlayedWorldID"]);
        foreach (object v in (List<object>)map["nextAppearanceOfCollectables"]) p.nextAppearanceOfCollectables.Add((int)(long)v);
        foreach (var world in (List<KeyValuePair<string, object>>)map["targetScoreReachedPerGrid"]) {
          var grids = new Dictionary<int, int>();
          foreach (var g in (List<KeyValuePair<string, object>>)world.Value) grids.Add(int.Parse(g.Key), (int)(long)g.Value);
          p.targetScoreReachedPerGrid.Add(string.Intern(world.Key), grids);
        }
        foreach (var world in (List<KeyValuePair<string, object>>)map["unlockedWorldsAndGridX"]) {
          var list = new List<int>();
          foreach (object v in (List<object>)world.Value) list.Add((int)(long)v);
          p.unlockedWorldsAndGridX.Add(string.Intern(world.Key), list);
        }
        return p;
      }
      case "MyAllRemoteConfigData": {
        var rc = new MyRemoteConfigScript.MyAllRemoteConfigData();
        rc.last_date = (long)map["last_date"];
        foreach (var f in typeof(MyRemoteConfigScript.MyAllRemoteConfigData).GetFields()) {
          if (f.Name == "last_date" || map[f.Name] == null) continue;
          var vm = new Dictionary<string, object>();
          foreach (var kv in (List<KeyValuePair<string, object>>)map[f.Name]) vm[kv.Key] = kv.Value;
          f.SetValue(rc, new MyRemoteConfigScript.MyRemoteConfigValues {
            state = (string)vm["state"], content = (string)vm["content"], extras = (string)vm["extras"] });
        }
        return rc;
      }
    }
    throw new ArgumentException("unknown type " + type);
  }

  static void Save(object root, string path) {
    using (var stream = File.Create(path)) new BinaryFormatter().Serialize(stream, root);
  }

  static int Main(string[] args) {
    try {
      switch (args[0]) {
        case "read":
          using (var stream = File.OpenRead(args[1])) Console.Write(ToJson(new BinaryFormatter().Deserialize(stream)));
          return 0;
        case "write":
          Save(Build(args[1], Json.Parse(File.ReadAllText(args[2]))), args[3]);
          return 0;
        case "dict": {
          var d = new Dictionary<int, int>();
          int n = int.Parse(args[1]);
          for (int i = 0; i < n; i++) d.Add(i, i * i);
          Save(d, args[2]);
          return 0;
        }
        case "nulls": {
          var a = new string[] { "a", null, "b", null, null, "c" };
          var list = new List<string>(a);
          for (int i = 0; i < 255; i++) list.Add(null);
          list.Add("d");
          for (int i = 0; i < 300; i++) list.Add(null);
          Save(list.ToArray(), args[1]);
          return 0;
        }
        case "emptylist":
          Save(new List<int>[] { new List<int>(), new List<int>() }, args[1]);
          return 0;
      }
    } catch (Exception e) {
      Console.Error.WriteLine(e);
      return 1;
    }
    Console.Error.WriteLine("usage: read FILE | write TYPE JSONFILE OUT | dict N OUT | nulls OUT | emptylist OUT");
    return 2;
  }
}
